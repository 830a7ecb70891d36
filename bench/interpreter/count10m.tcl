# SPDX-License-Identifier: MIT
# count10m.gvc in tclsh, inside a proc (compiled, with local variables).
proc count {} {
    set a 0
    while 1 {
        incr a
        if {$a eq 10000000} break
    }
}
count
