#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""REGISTRY and @REGREAD when the registry database cannot be used: a file that is no
database, a damaged registry, somebody else's SQLite database, a file where the
registry's folder should be, a registry file the user may only read (in a writable and
in a read-only folder: its values are still read), and no HOME at all. Every operation
that cannot be done only clears the status flag, the script runs on to its end, and the
file is never changed.

Usage: registry_damaged_test.py --gvrun PATH/TO/gvrun

The read-only cases run gvrun as the user nobody when the test runs as root (who could
write the file anyway); they are skipped (exit status 77 when all else passed) only when
that is impossible.
"""

import argparse
import os
import sqlite3
import subprocess
import sys
import tempfile

import registry_support as rs
from checks import Checks

NOBODY = 65534

# Each operation starts from a true status flag (@SUCC sets it), so every [@OK()] shows
# what that one operation reported.
PROBE = [
    "%A = @SUCC(1)",
    "INFO read [@REGREAD(DEFAULT,App,v,none)] [@OK()]",
    "%A = @SUCC(1)",
    "REGISTRY WRITE,DEFAULT,App,v,new",
    "INFO write [@OK()]",
    "%A = @SUCC(1)",
    "REGISTRY WRITE,DEFAULT,New,v,new",
    "INFO create [@OK()]",
    "%A = @SUCC(1)",
    "REGISTRY DELETE,DEFAULT,App",
    "INFO delete [@OK()]",
    "INFO read [@REGREAD(DEFAULT,App,v,none)]",
    "INFO the end",
]
NOTHING_WORKS = ["read [none] []", "write []", "create []", "delete []", "read [none]", "the end"]
ONLY_READING_WORKS = ["read [kept] [1]", "write []", "create []", "delete []", "read [kept]",
                      "the end"]

SEED = ["REGISTRY WRITE,DEFAULT,App,v,kept"] + [
    "REGISTRY WRITE,DEFAULT,Filler%d,v,%s" % (n % 7, "x" * 50) for n in range(200)]
CHECK_KEPT = ["INFO [@REGREAD(DEFAULT,App,v,none)] [@REGREAD(DEFAULT,New,v,none)]"]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def seed_registry(gvrun, folder, home):
    status, _, err = rs.run(gvrun, rs.write_script(folder, "seed.gvc", SEED), home)
    if status != 0:
        raise RuntimeError("seeding the registry failed: " + err)
    return os.path.join(home, "grovane", "registry.sqlite")


def unusable_files(gvrun, folder):
    """(name, function that prepares the configuration home and returns the path of the
    file that must stay as it is)."""

    def not_a_database(home):
        path = os.path.join(home, "grovane", "registry.sqlite")
        os.makedirs(os.path.dirname(path))
        with open(path, "wb") as f:
            f.write(b"This is not a registry.\n" + b"\x7f" * 5000)
        return path

    def damaged(home):
        path = seed_registry(gvrun, folder, home)
        data = bytearray(read_bytes(path))
        if len(data) <= 8192:
            raise RuntimeError("the seeded registry is too small to damage")
        for i in range(4096, 8192):
            data[i] = 0xA5 ^ (i & 0xFF)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def foreign(home):
        path = os.path.join(home, "grovane", "registry.sqlite")
        os.makedirs(os.path.dirname(path))
        db = sqlite3.connect(path)
        db.execute("CREATE TABLE notes(t TEXT)")
        db.execute("INSERT INTO notes VALUES('mine')")
        db.commit()
        db.close()
        return path

    def file_for_folder(home):
        os.makedirs(home)
        path = os.path.join(home, "grovane")
        with open(path, "wb") as f:
            f.write(b"a file where the registry's folder should be\n")
        return path

    return [("a file that is no database", not_a_database), ("a damaged registry", damaged),
            ("another program's database", foreign),
            ("a file where the folder should be", file_for_folder)]


def check_unusable(gvrun, checks, name, prepare):
    with tempfile.TemporaryDirectory(prefix="registry_damaged.") as folder:
        home = os.path.join(folder, "config")
        path = prepare(home)
        before = read_bytes(path)
        status, out, err = rs.run(gvrun, rs.write_script(folder, "probe.gvc", PROBE), home)
        checks.equal(status, 0, name + ": exit status (stderr %r)" % err)
        checks.equal(out, NOTHING_WORKS, name + ": output")
        checks.check(read_bytes(path) == before, name + ": the file must not change")
        for suffix in ("-wal", "-journal"):
            checks.check(not os.path.exists(path + suffix), name + ": no " + suffix + " file")


def check_read_only(gvrun, checks, skipped):
    cases = [("a read-only file in a writable folder", 0o777, ONLY_READING_WORKS),
             ("a read-only file in a read-only folder", 0o555, ONLY_READING_WORKS)]
    user = NOBODY if os.geteuid() == 0 else None
    for name, folder_mode, expected in cases:
        with tempfile.TemporaryDirectory(prefix="registry_readonly.") as folder:
            home = os.path.join(folder, "config")
            path = seed_registry(gvrun, folder, home)
            before = read_bytes(path)
            script = rs.write_script(folder, "probe.gvc", PROBE)
            for d in (folder, home):
                os.chmod(d, 0o755)
            os.chmod(path, 0o444)
            os.chmod(os.path.dirname(path), folder_mode)
            try:
                status, out, err = rs.run(gvrun, script, home, user=user)
            except PermissionError as e:
                skipped.append("%s: cannot run as an unprivileged user (%s)" % (name, e))
                continue
            finally:
                os.chmod(os.path.dirname(path), 0o700)
            checks.equal(status, 0, name + ": exit status (stderr %r)" % err)
            checks.equal(out, expected, name + ": output")
            checks.check(read_bytes(path) == before, name + ": the file must not change")
            # The owner, once the file is writable again, finds the registry as it was.
            os.chmod(path, 0o600)
            _, out, _ = rs.run(gvrun, rs.write_script(folder, "check.gvc", CHECK_KEPT), home)
            checks.equal(out, ["[kept] [none]"], name + ": the registry afterwards")


def check_without_home(gvrun, checks, skipped):
    """HOME and XDG_CONFIG_HOME unset, as the user nobody (whose home does not exist): no
    registry can be made, every operation fails and the script runs to its end."""
    if os.geteuid() != 0:
        skipped.append("without HOME: needs root to run as nobody, so that no real home is used")
        return
    with tempfile.TemporaryDirectory(prefix="registry_nohome.") as folder:
        os.chmod(folder, 0o755)
        script = rs.write_script(folder, "probe.gvc", PROBE)
        env = {k: v for k, v in os.environ.items() if k not in ("HOME", "XDG_CONFIG_HOME")}
        env.update(LC_ALL="C.UTF-8", QT_QPA_PLATFORM="offscreen")
        try:
            proc = subprocess.run([os.path.abspath(gvrun), "--console", script], env=env, cwd=folder,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  user=NOBODY, group=NOBODY, extra_groups=[], timeout=120)
        except PermissionError as e:
            skipped.append("without HOME: cannot run as nobody (%s)" % e)
            return
        err = proc.stderr.decode("utf-8", "replace")
        checks.equal(proc.returncode, 0, "without HOME: exit status (stderr %r)" % err)
        checks.equal(proc.stdout.decode().splitlines(), NOTHING_WORKS, "without HOME: output")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--gvrun", required=True)
    args = parser.parse_args()
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="registry_damaged.") as folder:
        for name, prepare in unusable_files(args.gvrun, folder):
            check_unusable(args.gvrun, checks, name, prepare)
    skipped = []
    check_read_only(args.gvrun, checks, skipped)
    check_without_home(args.gvrun, checks, skipped)
    for s in skipped:
        print("SKIP: " + s)
    status = checks.finish("damaged and read-only registry checks")
    return 77 if status == 0 and skipped else status


if __name__ == "__main__":
    sys.exit(main())
