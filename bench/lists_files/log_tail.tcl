# SPDX-License-Identifier: MIT
# Benchmark: a log of 200,000 lines (argv 0) read into a list, its last 100 lines kept
# (with lrange, as a Tcl programmer keeps them) and shown in a Tk listbox.
package require Tk
proc main {source} {
    set f [open $source r]
    fconfigure $f -encoding utf-8 -translation auto
    set lines [split [read $f] \n]
    close $f
    if {[lindex $lines end] eq ""} { set lines [lrange $lines 0 end-1] }
    set lines [lrange $lines end-99 end]
    listbox .l -width 50 -height 20
    pack .l
    .l insert end {*}$lines
    update
    puts "[.l size] [.l get 0]"
    exit
}
main [lindex $argv 0]
