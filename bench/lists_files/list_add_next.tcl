# SPDX-License-Identifier: MIT
# Benchmark: append 1,000,000 short items to a list, then walk it with a cursor.
proc main {n} {
    set items {}
    for {set i 0} {$i != $n} {incr i} {
        lappend items item$i
    }
    set cursor 0
    set count [llength $items]
    while {$cursor < $count} {
        set a [lindex $items $cursor]
        incr cursor
    }
    puts "[llength $items] $cursor"
}
main [expr {[llength $argv] > 0 ? [lindex $argv 0] : 1000000}]
