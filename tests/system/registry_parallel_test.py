#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Two gvrun --console scripts write thousands of registry values each at the same time,
starting on a registry that does not exist yet, into the same key: no write may fail
and none may be lost.

Usage: registry_parallel_test.py --gvrun PATH/TO/gvrun [--count N]

Each writer counts the writes whose status flag came back false. Afterwards a third
script reads every value back through @REGREAD, and the database file is counted
directly (read-only) as a second witness. Both writers also write the same names
("S1".."Sn"), each with its own text: every one of those must hold one writer's text.
"""

import argparse
import os
import sqlite3
import sys
import tempfile

import registry_support as rs
from checks import Checks


def writer(tag, count):
    return [
        "%N = 0",
        "%F = 0",
        "REPEAT",
        "%N = @SUCC(%N)",
        "REGISTRY WRITE,DEFAULT,Parallel,%s%%N,%s value %%N" % (tag, tag),
        "IF @NOT(@OK())",
        "%F = @SUCC(%F)",
        "END",
        "REGISTRY WRITE,DEFAULT,Parallel,S%%N,%s" % tag,
        "IF @NOT(@OK())",
        "%F = @SUCC(%F)",
        "END",
        "UNTIL @EQUAL(%%N,%d)" % count,
        "INFO failed %F",
    ]


def reader(count):
    # Counts the values that read back as written, and the shared ones that hold A or B.
    return [
        "%N = 0",
        "%G = 0",
        "%S = 0",
        "REPEAT",
        "%N = @SUCC(%N)",
        "IF @EQUAL(@REGREAD(DEFAULT,Parallel,A%N),A value %N)",
        "%G = @SUCC(%G)",
        "END",
        "IF @EQUAL(@REGREAD(DEFAULT,Parallel,B%N),B value %N)",
        "%G = @SUCC(%G)",
        "END",
        "%V = @REGREAD(DEFAULT,Parallel,S%N)",
        "IF @EQUAL(%V,A)",
        "%S = @SUCC(%S)",
        "END",
        "IF @EQUAL(%V,B)",
        "%S = @SUCC(%S)",
        "END",
        "UNTIL @EQUAL(%%N,%d)" % count,
        "INFO good %G shared %S",
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--gvrun", required=True)
    parser.add_argument("--count", type=int, default=5000)
    args = parser.parse_args()
    n = args.count
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="registry_parallel.") as folder:
        home = os.path.join(folder, "config")
        scripts = [rs.write_script(folder, "writer_%s.gvc" % tag, writer(tag, n)) for tag in "AB"]
        procs = [rs.start(args.gvrun, script, home) for script in scripts]
        for tag, proc in zip("AB", procs):
            out, err = proc.communicate(timeout=240)
            checks.equal(proc.returncode, 0, "writer %s exit status (stderr %r)" % (tag, err))
            checks.equal(out.decode().splitlines(), ["failed 0"], "writer %s failed writes" % tag)

        status, out, err = rs.run(args.gvrun, rs.write_script(folder, "reader.gvc", reader(n)), home)
        checks.equal(status, 0, "reader exit status (stderr %r)" % err)
        checks.equal(out, ["good %d shared %d" % (2 * n, n)], "values read back")

        database = os.path.join(home, "grovane", "registry.sqlite")
        db = sqlite3.connect("file:%s?mode=ro" % database, uri=True)
        try:
            rows = db.execute("SELECT count(*), count(DISTINCT name) FROM reg_values").fetchone()
            checks.equal(rows, (3 * n, 3 * n), "rows in the database")
            check = db.execute("PRAGMA integrity_check").fetchone()
            checks.equal(check, ("ok",), "integrity of the database")
        finally:
            db.close()
    return checks.finish("parallel checks")


if __name__ == "__main__":
    sys.exit(main())
