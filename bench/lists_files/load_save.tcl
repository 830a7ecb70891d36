# SPDX-License-Identifier: MIT
# Benchmark: read the lines of a text file (argv 0), then write them to argv 1 when given.
proc main {source target} {
    set f [open $source r]
    fconfigure $f -encoding utf-8 -translation auto
    set lines [split [read $f] \n]
    close $f
    if {[lindex $lines end] eq ""} { set lines [lrange $lines 0 end-1] }
    if {$target ne ""} {
        set f [open $target w]
        fconfigure $f -encoding utf-8 -translation lf
        foreach line $lines { puts $f $line }
        close $f
    }
    puts [llength $lines]
}
main [lindex $argv 0] [lindex $argv 1]
