# SPDX-License-Identifier: MIT
# Benchmark: argv 0 items (each twice, in two cases) sorted case-insensitively without duplicates.
proc main {n} {
    set items {}
    for {set i 0} {$i < $n} {incr i} {
        lappend items Key[expr {$n - $i}] key[expr {$n - $i}]
    }
    set sorted [lsort -nocase -unique $items]
    puts "[llength $sorted] [lindex $sorted 0]"
}
main [lindex $argv 0]
