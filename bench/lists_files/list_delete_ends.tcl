# SPDX-License-Identifier: MIT
# Benchmark: read the lines of a 400,000-line file (argv 0), then delete the first or the
# last item (argv 1: FIRST or LAST) argv 2 times.
proc main {source where count} {
    set f [open $source r]
    fconfigure $f -encoding utf-8 -translation auto
    set items [split [read $f] \n]
    close $f
    if {[lindex $items end] eq ""} { set items [lrange $items 0 end-1] }
    for {set i 0} {$i < $count} {incr i} {
        if {$where eq "FIRST"} {
            set items [lreplace $items[set items {}] 0 0]
        } else {
            set items [lreplace $items[set items {}] end end]
        }
    }
    set cursor [expr {$where eq "FIRST" ? 0 : [llength $items] - 1}]
    puts "[llength $items] [lindex $items $cursor]"
}
main [lindex $argv 0] [lindex $argv 1] [lindex $argv 2]
