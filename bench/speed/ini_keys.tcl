# SPDX-License-Identifier: MIT
# Benchmark: set argv 1 keys one by one in a dict saved as an INI file to argv 0, then read
# the file back and look each key up.
proc main {path count} {
    set doc [dict create]
    for {set n 0} {$n < $count} {incr n} { dict set doc key$n value$n }
    set f [open $path w]
    puts $f {[Bench]}
    dict for {k v} $doc { puts $f "$k=$v" }
    close $f
    set back [dict create]
    set f [open $path r]
    foreach line [split [read $f] \n] {
        set eq [string first = $line]
        if {$eq > 0} { dict set back [string range $line 0 $eq-1] [string range $line $eq+1 end] }
    }
    close $f
    set c 0
    for {set n 0} {$n < $count} {incr n} { if {[dict get $back key$n] eq "value$n"} { incr c } }
    puts $c
}
main [lindex $argv 0] [lindex $argv 1]
