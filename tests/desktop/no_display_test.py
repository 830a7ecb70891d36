#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The desktop programs without any display: each says "PROGRAM: cannot open display",
naming DISPLAY and WAYLAND_DISPLAY (and gvrun its --console), and exits with status 1; none
aborts.

usage: no_display_test.py GVRUN GROVANE GVICON TOOL-PROGRAM...
"""
import os
import subprocess
import sys
import tempfile


def main():
    gvrun, *programs = sys.argv[1:]
    failures = []
    with tempfile.TemporaryDirectory(prefix="grovane-no-display-") as folder:
        script = os.path.join(folder, "hello.gvc")
        with open(script, "w") as f:
            f.write("INFO Hello\n")
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update(XDG_RUNTIME_DIR=folder, XDG_CONFIG_HOME=os.path.join(folder, "config"),
                   PATH=os.path.dirname(gvrun) + os.pathsep + env.get("PATH", ""))
        cases = [(gvrun, [script], "--console")] + [(p, [], None) for p in programs]
        for program, arguments, hint in cases:
            name = os.path.basename(program)
            ran = subprocess.run([program] + arguments, env=env, capture_output=True, text=True,
                                 timeout=30, cwd=folder)
            print(f"{name}: {ran.returncode} {ran.stderr.strip()!r}")
            first = ran.stderr.splitlines()[:1]
            if ran.returncode != 1:
                failures.append(f"{name} exited with {ran.returncode}, not 1")
            if not first or not first[0].startswith(f"{name}: cannot open display"):
                failures.append(f"{name} did not say it cannot open the display: {ran.stderr!r}")
            elif "DISPLAY" not in first[0] or "WAYLAND_DISPLAY" not in first[0]:
                failures.append(f"{name} does not name DISPLAY and WAYLAND_DISPLAY: {first[0]!r}")
            elif hint and hint not in first[0]:
                failures.append(f"{name} does not name {hint}: {first[0]!r}")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
