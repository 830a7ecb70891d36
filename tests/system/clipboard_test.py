#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""CLIPBOARD on a real X11 desktop: gvrun's desktop host under Xvfb, read back and
written with xclip, which we did not write.

Usage: clipboard_test.py --gvrun PATH/TO/gvrun

X11 clipboard ownership ends with the owning process, so each script reads the
clipboard while it still runs: `RUN xclip -o ...,WAIT` serves window messages while it
waits, which lets gvrun answer xclip's request, and xclip prints what it got on the
standard output that gvrun shares with it. Exit status 77 (skipped) when Xvfb or xclip
is not installed.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xvfb  # noqa: E402
from checks import Checks  # noqa: E402

CHECKS = Checks()
check = CHECKS.check


def run_script(gvrun, desktop, folder, lines):
    script = os.path.join(folder, "clip.gvc")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    proc = subprocess.run([gvrun, script], env=desktop.env(folder), cwd=folder,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return proc.returncode, proc.stdout.decode(), proc.stderr.decode()


def xclip_out(desktop, folder):
    proc = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=desktop.env(folder),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10)
    return proc.returncode, proc.stdout.decode()


READ_BACK = "RUN xclip -o -selection clipboard,WAIT"
SHOW_CODE = "RUN echo [@retcode()],WAIT"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gvrun", required=True)
    opts = parser.parse_args()
    tool = xvfb.missing("Xvfb", "xclip")
    if tool:
        print("SKIP: %s is not installed" % tool)
        return 77
    gvrun = os.path.abspath(opts.gvrun)
    folder = tempfile.mkdtemp(prefix="gvclip-")
    os.mkdir(os.path.join(folder, "config"))
    try:
        with xvfb.Desktop() as desktop:
            # SET, then APPEND on a clipboard gvrun owns itself.
            code, out, err = run_script(gvrun, desktop, folder, [
                "CLIPBOARD SET,hello wörld",
                READ_BACK, SHOW_CODE,
                "CLIPBOARD APPEND,second line",
                READ_BACK, SHOW_CODE,
            ])
            check(code == 0 and out == "hello wörld[0]\nhello wörld\nsecond line[0]\n",
                  "SET and APPEND, read back by xclip: %r %r %r" % (code, out, err))

            # APPEND to text another program owns: gvrun reads it, then owns the result.
            owner = subprocess.Popen(["xclip", "-i", "-quiet", "-selection", "clipboard"],
                                     env=desktop.env(folder), stdin=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            owner.stdin.write(b"line1")
            owner.stdin.close()
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and xclip_out(desktop, folder) != (0, "line1"):
                time.sleep(0.05)
            check(xclip_out(desktop, folder) == (0, "line1"), "xclip owns line1")
            code, out, err = run_script(gvrun, desktop, folder, ["CLIPBOARD AP,line2", READ_BACK, SHOW_CODE])
            check(code == 0 and out == "line1\nline2[0]\n",
                  "APPEND after another program's text: %r %r %r" % (code, out, err))
            # Having lost the clipboard, xclip ends by itself.
            try:
                owner.wait(5)
            except subprocess.TimeoutExpired:
                check(False, "xclip kept the clipboard after gvrun took it")
                owner.terminate()
                owner.wait()

            # SET with nothing, and CLEAR, which leaves no text at all.
            code, out, err = run_script(gvrun, desktop, folder, [
                "CLIPBOARD SET,x",
                "CLIPBOARD SET",
                READ_BACK, SHOW_CODE,
                "CLIPBOARD APPEND,y",
                READ_BACK, SHOW_CODE,
                "CLIPBOARD CLEAR",
                READ_BACK, SHOW_CODE,
            ])
            lines = out.split("\n")
            check(code == 0 and lines[:2] == ["[0]", "y[0]"],
                  "SET with empty text, then APPEND: %r %r %r" % (code, out, err))
            check(len(lines) >= 3 and lines[2] != "[0]" and lines[2].startswith("[") and "y" not in lines[2],
                  "after CLEAR xclip finds no text: %r %r" % (out, err))
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    return CHECKS.finish("clipboard checks")


if __name__ == "__main__":
    sys.exit(main())
