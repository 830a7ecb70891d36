# SPDX-License-Identifier: MIT
# Benchmark: the lines of a file (argv 0) read into a list.
proc main {path} {
    set f [open $path r]
    fconfigure $f -encoding utf-8
    set lines [split [read $f] \n]
    close $f
    if {[lindex $lines end] eq ""} { set lines [lrange $lines 0 end-1] }
    puts [llength $lines]
}
main [lindex $argv 0]
