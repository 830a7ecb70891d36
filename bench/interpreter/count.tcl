# SPDX-License-Identifier: MIT
proc count {} {
    set a 0
    while 1 {
        incr a
        if {$a eq 1000000} break
    }
}
count
