# SPDX-License-Identifier: MIT
# Benchmark: list every file and folder below a folder, depth first, links not followed.
proc walk {folder} {
    global items
    foreach path [glob -nocomplain -directory $folder -- *] {
        lappend items $path
        if {[file type $path] eq "directory"} { walk $path }
    }
}
set items {}
walk [lindex $argv 0]
puts [llength $items]
