#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Extension libraries built at test time and loaded by scripts.

Usage: extension_test.py --gvrun GVRUN --tests EXTENSION_TESTS --harness RUN_SCRIPT_TESTS
                         --cc CC --cxx CXX --include INCLUDE_DIR

Compiles the fixtures of tests/fixtures/extension with the C and C++ compilers into a
temporary folder (never with the sanitizers: a library from outside is not built with
them, and its crashes must reach the guard as real signals), then runs the script
cases of extension/ through the harness and the engine-level tests of
EXTENSION_TESTS, both with EXTENSION_FIXTURES naming that folder.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

from checks import Checks

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "fixtures", "extension")
CHECKS = Checks()
check = CHECKS.check


def build(compiler, source, output, include):
    proc = subprocess.run([compiler, "-shared", "-fPIC", "-O1", "-Wall", "-Wextra", "-I", include,
                           "-o", output, os.path.join(FIXTURES, source)],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(proc.returncode == 0, "%s compiles: %s" % (source, proc.stdout.decode()))


def check_demo(gvrun, demo):
    """The example library through its demo script, against figures worked out here."""
    with open(demo, "rb") as f:
        data = f.read()
    lines = data.count(b"\n") + (0 if data.endswith(b"\n") else 1)
    expected = ("This script has %d lines and %d words in %d bytes.\nIts CRC-32 is %08X.\n"
                "The checksum checks out.\n" % (lines, len(data.split()), len(data),
                                                 zlib.crc32(data)))
    proc = subprocess.run([gvrun, "--console", demo], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60)
    check(proc.returncode == 0 and proc.stdout.decode() == expected and not proc.stderr,
          "the demo uses the example library: %r %r" % (proc.stdout, proc.stderr))
    library = os.path.join(os.path.dirname(demo), "extension", "filesum.so")
    for line, code in (("FILESUM nosuch.txt,0", 20), ("%A = @FILESUM(" + demo + ",Q)", 13),
                       ("FILESUM " + demo, 2)):
        script = os.path.join(tempfile.mkdtemp(prefix="gvdemo-"), "case.gvc")
        with open(script, "w") as f:
            f.write("EXTERNAL " + library + "\n" + line + "\n")
        proc = subprocess.run([gvrun, "--console", script], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60)
        check(proc.returncode == code, "%s is error %d: %r" % (line, code, proc.stderr))
        shutil.rmtree(os.path.dirname(script), ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    for option in ("--gvrun", "--tests", "--harness", "--cc", "--cxx", "--include", "--demo"):
        parser.add_argument(option, required=True)
    opts = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="gvext-")
    try:
        build(opts.cc, "record.c", os.path.join(folder, "record.so"), opts.include)
        build(opts.cc, "noentry.c", os.path.join(folder, "noentry.so"), opts.include)
        build(opts.cxx, "faults.cpp", os.path.join(folder, "faults.so"), opts.include)
        env = dict(os.environ)
        env["EXTENSION_FIXTURES"] = folder
        env["QT_QPA_PLATFORM"] = "offscreen"
        proc = subprocess.run([sys.executable, opts.harness, "--gvrun", opts.gvrun, "-j2",
                               os.path.join(HERE, "extension", "extension.gvc")], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=240)
        sys.stdout.write(proc.stdout.decode())
        check(proc.returncode == 0, "the script cases pass")
        proc = subprocess.run([opts.tests], env=env, cwd=folder, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=240)
        out = proc.stdout.decode()
        sys.stdout.write(out)
        check(proc.returncode == 0 and "SKIPPED" not in out, "the engine-level tests pass")
        check_demo(opts.gvrun, opts.demo)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return CHECKS.finish("extension checks")


if __name__ == "__main__":
    sys.exit(main())
