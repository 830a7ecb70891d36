#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The programs' command lines: -h/--help and -v/--version answer on standard output with
status 0 (also without a display), an unknown option is a usage error on standard error with
status 64, each program names itself by the file name it was started under, `--` ends the
options, gvrun's script parameters are the script's whatever they look like, and a console
run whose standard output cannot be written says so and exits with status 74.

usage: command_line_test.py GVRUN GROVANE GVICON GVMAKEEXE
"""
import os
import subprocess
import sys
import tempfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(argv, env, **kw):
    return subprocess.run(argv, env=env, capture_output=True, text=True, timeout=30, **kw)


def main():
    gvrun, grovane, gvicon, gvmakeexe = sys.argv[1:5]
    with tempfile.TemporaryDirectory(prefix="grovane-command-line-") as folder:
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update(XDG_RUNTIME_DIR=folder, XDG_CONFIG_HOME=os.path.join(folder, "config"))
        # gvrun16 is gvrun under a second name, and says so.
        gvrun16 = os.path.join(folder, "gvrun16")
        os.symlink(gvrun, gvrun16)
        programs = {"gvrun": gvrun, "gvrun16": gvrun16, "grovane": grovane, "gvicon": gvicon,
                    "gvmakeexe": gvmakeexe}
        for name, program in programs.items():
            for option in ("-v", "--version"):
                ran = run([program, option], env)
                first = ran.stdout.splitlines()[:1]
                check(ran.returncode == 0 and first and first[0].startswith(name + " (Visual Grovane) 2.")
                      and "MIT licence" in ran.stdout,
                      f"{name} {option}: {ran.returncode} {ran.stdout!r} {ran.stderr!r}")
            for option in ("-h", "--help"):
                ran = run([program, option], env)
                check(ran.returncode == 0 and ran.stdout.startswith(f"usage: {name} "),
                      f"{name} {option}: {ran.returncode} {ran.stdout[:80]!r}")
            ran = run([program, "--bogus"], env)
            check(ran.returncode == 64 and ran.stderr.startswith(f"{name}: ") and "bogus" in ran.stderr
                  and ran.stdout == "", f"{name} --bogus: {ran.returncode} {ran.stderr[:80]!r}")
        check("GPL" in run([grovane, "--version"], env).stdout,
              "grovane --version does not say that it is conveyed under the GPL")

        script = os.path.join(folder, "words.gvc")
        with open(script, "w") as f:
            f.write("INFO [%1] [%2] [%3]\n")
        ran = run([gvrun, "--console", script, "--console", "-v", "two words"], env)
        check(ran.returncode == 0 and ran.stdout == "[--console] [-v] [two words]\n",
              f"parameters after FILE: {ran.returncode} {ran.stdout!r} {ran.stderr!r}")
        dashed = os.path.join(folder, "-dashed.gvc")
        with open(dashed, "w") as f:
            f.write("INFO dashed %1\n")
        ran = run([gvrun, "--console", "--", "-dashed.gvc", "x"], env, cwd=folder)
        check(ran.returncode == 0 and ran.stdout == "dashed x\n",
              f"-- before a FILE beginning with -: {ran.returncode} {ran.stdout!r} {ran.stderr!r}")
        ran = run([gvrun], env)
        check(ran.returncode == 64 and ran.stderr.startswith("usage: gvrun"),
              f"gvrun without FILE: {ran.returncode} {ran.stderr!r}")

        with open("/dev/full", "w") as full:
            ran = subprocess.run([gvrun, "--console", script, "a"], env=env, stdout=full,
                                 stderr=subprocess.PIPE, text=True, timeout=30)
        check(ran.returncode == 74 and "cannot write to standard output" in ran.stderr,
              f"standard output on a full device: {ran.returncode} {ran.stderr!r}")
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("every program answered -h, --help, -v, --version and a wrong option as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
