# SPDX-License-Identifier: MIT
# The registry benchmark in Tcl with the sqlite3 package: 100,000 single-value writes,
# each its own transaction, then 100,000 reads, on a table laid out like the registry's
# values with the registry's settings (WAL, synchronous=NORMAL, a busy timeout).
#
#   tclsh registry.tcl DATABASE [writes]
package require sqlite3

sqlite3 db [lindex $argv 0]
db timeout 5000
db eval {PRAGMA journal_mode=WAL}
db eval {PRAGMA synchronous=NORMAL}
db eval {
    CREATE TABLE IF NOT EXISTS reg_values(
        key INTEGER NOT NULL, name TEXT NOT NULL COLLATE NOCASE,
        type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, name))
}

proc bench {writesOnly} {
    for {set n 1} {$n <= 100000} {incr n} {
        set name V$n
        set data "value $n"
        db eval {
            INSERT INTO reg_values(key, name, type, data) VALUES (1, $name, 1, $data)
            ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data
        }
    }
    if {$writesOnly} return
    set total 0
    for {set n 1} {$n <= 100000} {incr n} {
        set name V$n
        set data [db onecolumn {SELECT data FROM reg_values WHERE key = 1 AND name = $name}]
        incr total [string length $data]
    }
    puts $total
}

bench [expr {[lindex $argv 1] eq "writes"}]
db close
