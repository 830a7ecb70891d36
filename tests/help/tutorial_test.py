#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The tutorial's scripts run under gvrun --console with the output its pages show.

Every page of docs/tutorial shows a script in a code block and, in the next code block, a
terminal session that starts with "$ gvrun --console FILE [PARAMETERS]". The script must be
examples/tutorial/FILE exactly, and running it (in a folder of its own) must print exactly the
lines after the command, standard output and standard error as they interleave."""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```[^\n]*\n(.*?)^```", re.S | re.M)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gvrun", required=True)
    parser.add_argument("--root", required=True)
    args = parser.parse_args()
    pages = os.path.join(args.root, "docs", "tutorial")
    examples = os.path.join(args.root, "examples", "tutorial")
    failures = []
    seen = set()
    for name in sorted(os.listdir(pages)):
        if not name.endswith(".md"):
            continue
        blocks = FENCE.findall(open(os.path.join(pages, name), encoding="utf-8").read())
        for index, block in enumerate(blocks):
            if not block.startswith("$ gvrun --console "):
                continue
            command, _, shown = block.partition("\n")
            words = shlex.split(command[2:])
            script = words[2]
            seen.add(script)
            where = "%s: %s" % (name, command)
            source = os.path.join(examples, script)
            if not os.path.isfile(source):
                failures.append("%s: no file examples/tutorial/%s" % (where, script))
                continue
            if index == 0 or blocks[index - 1] != open(source, encoding="utf-8").read():
                failures.append("%s: the script shown before it is not examples/tutorial/%s" % (where, script))
            folder = tempfile.mkdtemp()
            try:
                shutil.copy(source, folder)
                env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"))
                run = subprocess.run([args.gvrun] + words[1:], cwd=folder, env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL, timeout=60)
            finally:
                shutil.rmtree(folder)
            output = run.stdout.decode("utf-8")
            if output != shown:
                failures.append("%s: printed\n%s\ninstead of\n%s" % (where, output, shown))
            if run.returncode != 0:
                failures.append("%s: exit status %d" % (where, run.returncode))
    unused = sorted(set(f for f in os.listdir(examples) if f.endswith(".gvc")) - seen)
    if unused:
        failures.append("scripts no tutorial page runs: " + ", ".join(unused))
    if len(seen) < 7:
        failures.append("only %d tutorial scripts were run" % len(seen))
    for failure in failures:
        print("FAIL " + failure)
    print("%d tutorial scripts checked, %d problems" % (len(seen), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
