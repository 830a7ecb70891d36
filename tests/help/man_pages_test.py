#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The manual pages built from docs/running render without complaints and say what the pages
say: the NAME line, the sections, the options. Every page has the usual sections of a manual
page in the usual order, and the release date in its title line."""

import os
import re
import shutil
import subprocess
import sys


def render(path):
    run = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", path],
                         env=dict({k: v for k, v in os.environ.items() if k != "MAN_KEEP_FORMATTING"}, MANWIDTH="100", LC_ALL="C.UTF-8"),
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return run.returncode, run.stdout.decode("utf-8"), run.stderr.decode("utf-8")


def main():
    if shutil.which("man") is None:
        print("man is not installed")
        return 77
    folder = sys.argv[1]
    expectations = {
        "gvrun.1": ["gvrun - run a Visual Grovane script on the desktop or in a terminal",
                    "IN THE TERMINAL", "-v, --version", "GROVANE_CONSOLE", "EXIT STATUS", "gvrun [--console] [--] FILE [PARAMETER...]",
                    "backup.gvc:5: error 12: Label not found"],
        "grovane.1": ["grovane - the Visual Grovane development environment",
                      "grovane [--no-splash] [--] [FILE]", "grovane --create-exe SCRIPT.gvc",
                      "-v, --version", "WAYLAND_DISPLAY"],
        "gvmakeexe.1": ["gvmakeexe - build a program from a Visual Grovane script",
                        "gvmakeexe --dialog SCRIPT.gvc", "Qt 6 libraries", "-h, --help"],
    }
    standard = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "ENVIRONMENT", "EXIT STATUS",
                "SEE ALSO"]
    failures = []
    for name in ("gvrun.1", "grovane.1", "gvmakeexe.1", "gvls.1"):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            roff = f.read()
        title = re.search(r'^\.TH \S+ 1 "(\d{4}-\d\d-\d\d)"', roff, re.M)
        if not title:
            failures.append("%s: no release date in its .TH line" % name)
        sections = [m.strip('"') for m in re.findall(r'^\.SH (.+)$', roff, re.M)]
        if [s for s in sections if s in standard] != standard:
            failures.append("%s: sections %r, not the standard ones in order" % (name, sections))
    for name, wanted in expectations.items():
        status, text, errors = render(os.path.join(folder, name))
        # Collapse the formatter's spacing and any leftover overstrike.
        plain = " ".join(text.replace("\u2010", "-").replace("\u2212", "-").split())
        if status != 0 or errors.strip():
            failures.append("%s: man said (status %d): %s" % (name, status, errors))
        for line in wanted:
            if " ".join(line.split()) not in plain:
                failures.append("%s: %r missing" % (name, line))
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
