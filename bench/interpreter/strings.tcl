# SPDX-License-Identifier: MIT
proc strings {} {
    set s abcdefghijklmnopqrstuvwxyz0123456789
    set t 0
    set n 0
    while 1 {
        set t [expr {$t + [string first xyz $s] + 1 + [string length [string range $s 2 end-3]]}]
        incr n
        if {$n eq 200000} break
    }
}
strings
