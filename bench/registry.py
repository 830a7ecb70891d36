# SPDX-License-Identifier: MIT
"""The registry benchmark in Python with its sqlite3 module: 100,000 single-value writes,
each its own transaction (autocommit), then 100,000 reads, on a table laid out like the
registry's values with the registry's settings (WAL, synchronous=NORMAL, a busy
timeout).

    python3 registry.py DATABASE [writes]
"""
import sqlite3
import sys

db = sqlite3.connect(sys.argv[1], timeout=5.0, isolation_level=None)
db.execute("PRAGMA journal_mode=WAL")
db.execute("PRAGMA synchronous=NORMAL")
db.execute("CREATE TABLE IF NOT EXISTS reg_values(key INTEGER NOT NULL, "
           "name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB NOT NULL, "
           "UNIQUE(key, name))")
for n in range(1, 100001):
    db.execute("INSERT INTO reg_values(key, name, type, data) VALUES (1, ?, 1, ?) "
               "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data",
               ("V%d" % n, "value %d" % n))
if sys.argv[2:] != ["writes"]:
    total = 0
    for n in range(1, 100001):
        (data,) = db.execute("SELECT data FROM reg_values WHERE key = 1 AND name = ?",
                             ("V%d" % n,)).fetchone()
        total += len(data)
    print(total)
db.close()
