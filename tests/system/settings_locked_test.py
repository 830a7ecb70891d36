#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The settings store while another program holds the registry database locked: python3's
sqlite3 in a process of its own holds an exclusive lock (nobody may even read) or an open
write transaction (readers go on, writers wait). gvrun, keeping a SAVEPOS dialog's
placement, and grovane --create-exe, reading and storing a script's Create EXE choices,
must finish within one short bound for start-up and one for exit (about 2 s each, where
each value used to wait 5 s), say once on stderr that the settings are locked, and still
do their work; the program built while locked is there.

Usage: settings_locked_test.py --gvrun PATH/TO/gvrun --grovane PATH/TO/grovane
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

import registry_support as rs
from checks import Checks

LOCKER = """
import sqlite3, sys
con = sqlite3.connect(sys.argv[1], isolation_level=None)
if sys.argv[2] == "exclusive":
    con.execute("PRAGMA locking_mode=EXCLUSIVE")
    con.execute("BEGIN EXCLUSIVE")
    con.execute("SELECT count(*) FROM sqlite_schema").fetchall()
else:
    con.execute("BEGIN IMMEDIATE")
print("locked", flush=True)
sys.stdin.read()
"""

MESSAGE = "settings are locked by another program"


def timed(argv, env, cwd):
    start = time.monotonic()
    proc = subprocess.run(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)
    return time.monotonic() - start, proc.returncode, proc.stderr.decode("utf-8", "replace")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gvrun", required=True)
    parser.add_argument("--grovane", required=True)
    args = parser.parse_args()
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="gv-settings-lock-") as tmp:
        config = os.path.join(tmp, "config")
        env = rs.environment(config)
        database = os.path.join(config, "grovane", "registry.sqlite")
        # The registry exists (made by the store itself) before anyone locks it.
        create = rs.write_script(tmp, "create.gvc", ["REGISTRY WRITE,DEFAULT,App,v,x"])
        status, _, err = rs.run(args.gvrun, create, config)
        checks.equal(status, 0, "creating the registry: " + err)
        dialog = rs.write_script(tmp, "savepos.gvc", [
            "DIALOG CREATE,Kept,10,10,200,100,DLGTYPE(SAVEPOS)",
            "INFO shown",
            "STOP"])
        tool = rs.write_script(tmp, "tool.gvc", ["INFO built"])
        for mode in ("exclusive", "write"):
            locker = subprocess.Popen([sys.executable, "-c", LOCKER, database, mode],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            try:
                if locker.stdout.readline().strip() != b"locked":
                    checks.check(False, "%s: the second process could not lock the registry" % mode)
                    continue
                seconds, status, err = timed([os.path.abspath(args.gvrun), "--console", dialog], env, tmp)
                checks.equal(status, 0, "%s: gvrun's exit status (%s)" % (mode, err.strip()))
                checks.check(seconds < 7, "%s: gvrun took %.1f s" % (mode, seconds))
                # With an exclusive lock, reading the placement meets it; with a write
                # transaction the read goes on and only the write at the end meets it.
                checks.equal(err.count(MESSAGE), 1, "%s: gvrun's messages in %r" % (mode, err))
                output = os.path.join(tmp, "tool-" + mode)
                seconds, status, err = timed([os.path.abspath(args.grovane), "--create-exe", tool,
                                              "--output", output, "--launcher"], env, tmp)
                checks.equal(status, 0, "%s: grovane --create-exe's exit status (%s)" % (mode, err.strip()))
                checks.check(seconds < 7, "%s: grovane --create-exe took %.1f s" % (mode, seconds))
                checks.equal(err.count(MESSAGE), 1, "%s: grovane's messages in %r" % (mode, err))
                checks.check(os.path.exists(output), "%s: the program was built while locked" % mode)
            finally:
                locker.stdin.close()
                locker.wait(10)
        # With the lock gone, the choices are kept again.
        seconds, status, err = timed([os.path.abspath(args.grovane), "--create-exe", tool,
                                      "--output", os.path.join(tmp, "tool-free"), "--launcher"], env, tmp)
        checks.equal((status, err.count(MESSAGE)), (0, 0), "unlocked: grovane --create-exe (%s)" % err)
    return checks.finish("locked settings checks")


if __name__ == "__main__":
    sys.exit(main())
