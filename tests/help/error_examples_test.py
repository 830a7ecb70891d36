#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Each example of the error messages page gives its error, reported as the page shows.

A section "### CODE MESSAGE" holds a script in its first code block and what
gvrun --console writes to standard error in the second. The script must end the run with
exit status CODE and exactly that report. Sections marked
"<!-- example not run: reason -->" are skipped (the reason is printed)."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```[^\n]*\n(.*?)^```", re.S | re.M)
SECTION = re.compile(r"^### (\d+) (.*)$", re.M)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gvrun", required=True)
    parser.add_argument("--page", required=True)
    args = parser.parse_args()
    text = open(args.page, encoding="utf-8").read()
    marks = list(SECTION.finditer(text))
    failures = []
    run_codes = []
    codes = [int(m.group(1)) for m in marks]
    if codes != list(range(1, 32)):
        failures.append("the sections are not codes 1 to 31 in order: %s" % codes)
    for i, mark in enumerate(marks):
        code = int(mark.group(1))
        body = text[mark.end():marks[i + 1].start() if i + 1 < len(marks) else len(text)]
        skip = re.search(r"<!-- example not run: (.*?) -->", body)
        blocks = FENCE.findall(body)
        if len(blocks) < 2:
            failures.append("%d: no script and report" % code)
            continue
        if skip:
            print("skip %d: %s" % (code, skip.group(1)))
            continue
        folder = tempfile.mkdtemp()
        try:
            with open(os.path.join(folder, "example.gvc"), "w", encoding="utf-8") as f:
                f.write(blocks[0])
            env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"))
            run = subprocess.run([args.gvrun, "--console", "example.gvc"], cwd=folder, env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 stdin=subprocess.DEVNULL, timeout=60)
        finally:
            shutil.rmtree(folder)
        run_codes.append(code)
        if run.returncode != code:
            failures.append("%d: exit status %d" % (code, run.returncode))
        if run.stderr.decode("utf-8") != blocks[1]:
            failures.append("%d: reported\n%s\ninstead of\n%s" % (code, run.stderr.decode("utf-8"), blocks[1]))
    for failure in failures:
        print("FAIL " + failure)
    print("%d examples run, %d problems" % (len(run_codes), len(failures)))
    return 1 if failures or len(run_codes) < 20 else 0


if __name__ == "__main__":
    sys.exit(main())
