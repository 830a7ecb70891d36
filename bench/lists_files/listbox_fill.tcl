# SPDX-License-Identifier: MIT
# Benchmark: a Tk listbox filled with the lines of a 400,000-line file (argv 0), then
# shown at its last item.
package require Tk
proc main {source} {
    set f [open $source r]
    fconfigure $f -encoding utf-8 -translation auto
    set lines [split [read $f] \n]
    close $f
    if {[lindex $lines end] eq ""} { set lines [lrange $lines 0 end-1] }
    listbox .l -width 50 -height 20
    pack .l
    .l insert end {*}$lines
    set last [expr {[.l size] - 1}]
    .l selection set $last
    .l see $last
    update
    puts "[.l size] [.l get $last]"
    exit
}
main [lindex $argv 0]
