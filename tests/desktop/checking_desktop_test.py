#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The environment's checking as a person sees it, on a private X server (Xvfb + openbox)
driven by xdotool: a label mistyped in the editor is marked with a red mark in the margin
after the pause, the mark goes when the label is fixed, and Run > Check Script (Alt+R, K)
opens the window that lists the findings. The screen is read back with ImageMagick's
import; with SCREENSHOT_FOLDER the screens are left there (for a person to look at).

usage: checking_desktop_test.py GROVANE [SCREENSHOT_FOLDER]
Exit status 0 passed, 1 failed, 77 skipped (no Xvfb on this machine).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from ide_desktop_test import SKIP, Failure, Session, wait_for, write, xvfb  # noqa: E402

ERROR_MARK = (0xE0, 0x30, 0x30)  # the checker's error mark in ide/check_marks.cpp


def colours(session):
    """The set of (r, g, b) colours on the screen, from a PPM screenshot."""
    data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=session.env,
                          stdout=subprocess.PIPE, timeout=20, check=True).stdout
    # P6 header: magic, width, height, maximum, each separated by whitespace.
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    pixels = data[at + 1:]
    return {tuple(pixels[i:i + 3]) for i in range(0, len(pixels) - 2, 3)}


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    grovane = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    if shutil.which("Xvfb") is None:
        print("SKIP: Xvfb is not installed")
        return SKIP
    tool = xvfb.missing("openbox", "xdotool", "import")
    if tool:
        print("FAIL: %s is missing (scripts/install-deps.sh installs it)" % tool)
        return 1
    tmp = tempfile.mkdtemp(prefix="gvcheck-")
    try:
        with xvfb.Desktop(window_manager=True) as desktop:
            script = write(tmp, "greet.gvc", "INFO start\n:done\nSTOP\n")
            s = Session(desktop, grovane, tmp, script)
            try:
                time.sleep(1.0)
                if ERROR_MARK in colours(s):
                    raise Failure("a clean script shows an error mark")
                # A new first line that jumps to a label no line has.
                s.key(s.editor, "ctrl+Home")
                s.run(["xdotool", "type", "--delay", "40", "GOTO dne"], check=True)
                s.key(s.editor, "Return")
                wait_for("the error mark", lambda: ERROR_MARK in colours(s), timeout=5)
                if shots:
                    s.screenshot(os.path.join(shots, "checking_marked.png"))
                # Run > Check Script lists it.
                s.key(s.editor, "alt+r", "k")
                window = wait_for("the Check Script window", lambda: s.search("^Check Script$"))[0]
                if shots:
                    s.screenshot(os.path.join(shots, "checking_window.png"))
                s.key(window, "Escape")
                wait_for("the Check Script window to close", lambda: s.gone("^Check Script$"))
                # Fixing the label takes the mark away after the pause.
                s.key(s.editor, "ctrl+Home", "End", "BackSpace", "BackSpace", "BackSpace")
                s.run(["xdotool", "type", "--delay", "40", "done"], check=True)
                wait_for("the mark to go", lambda: ERROR_MARK not in colours(s), timeout=5)
                s.key(s.editor, "ctrl+z")  # leaves the script unchanged for a quiet exit
            finally:
                s.kill()
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
