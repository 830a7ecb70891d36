# SPDX-License-Identifier: MIT
# Benchmark: read the lines of a file (argv 0) one by one.
proc main {path} {
    set f [open $path r]
    fconfigure $f -encoding utf-8
    set count 0
    while {[gets $f line] >= 0} { incr count }
    close $f
    puts $count
}
main [lindex $argv 0]
