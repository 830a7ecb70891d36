# SPDX-License-Identifier: MIT
# Benchmark: argv 0 rounds of ten appends of one character to a string.
proc main {rounds} {
    set a ""
    for {set n 0} {$n < $rounds} {incr n} {
        append a x; append a x; append a x; append a x; append a x
        append a x; append a x; append a x; append a x; append a x
    }
    puts [string length $a]
}
main [lindex $argv 0]
