#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""WINHELP in a script run by gvrun on a private X server (Xvfb + openbox): the help window
opens at a function's page, stays after the script has ended, and gvrun ends cleanly when it
is interrupted. A screenshot of the screen is left for a person to look at.

usage: help_window_desktop_test.py GVRUN COLLECTION SCREENSHOT
Exit status 0 passed, 1 failed, 77 skipped (a tool is not installed).
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "system"))
import xvfb  # noqa: E402
from xvfb import Desktop, missing  # noqa: E402


def wait_for(what, probe, timeout=20.0):
    return xvfb.wait_for(what, probe, timeout)


def main():
    gvrun, collection, screenshot = sys.argv[1:4]
    tool = missing("Xvfb", "openbox", "xdotool", "import", "xprop")
    if tool:
        print("skipped: %s is not installed" % tool)
        return 77
    with tempfile.TemporaryDirectory() as folder, Desktop(window_manager=True) as desktop:
        env = desktop.env(folder)
        env["XDG_CACHE_HOME"] = os.path.join(folder, "cache")
        lsan = env.get("LSAN_OPTIONS", "")
        env["LSAN_OPTIONS"] = (lsan + ":" if lsan else "") + "suppressions=" + os.path.join(HERE, "lsan.supp")
        script = os.path.join(folder, "help.gvc")
        marker = os.path.join(folder, "ok.txt")
        # The script writes @OK() after WINHELP to a file, then ends; the window must stay.
        with open(script, "w") as f:
            f.write("WINHELP %s,=fn_SUBSTR\n" % collection.replace(".qch", ".hlp"))
            f.write("LIST 1,CREATE\nLIST 1,ADD,[@OK()]\nLIST 1,SAVEFILE,%s\n" % marker)
        run = subprocess.Popen([gvrun, script], env=env, cwd=folder,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            title = "@SUBSTR - Visual Grovane Help"
            window = wait_for("the help window", lambda: subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"], env=env,
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.split())
            wait_for("the end of the script", lambda: os.path.exists(marker))
            with open(marker) as f:
                status = f.read().strip()
            time.sleep(1.0)  # the page is drawn, and the script has ended meanwhile
            still_open = run.poll() is None
            subprocess.run(["import", "-window", "root", screenshot], env=env, check=True)
            run.send_signal(signal.SIGINT)
            code = run.wait(30)
        finally:
            if run.poll() is None:
                run.kill()
                run.wait()
        problems = []
        if status != "[1]":
            problems.append("@OK() after WINHELP was %s" % status)
        if not still_open:
            problems.append("gvrun ended while its help window was open")
        if code != 0:
            problems.append("gvrun exited with %d: %s" % (code, run.stderr.read().decode()))
        if not window:
            problems.append("no help window")
        for p in problems:
            print("FAIL " + p)
        print("help window %s, screenshot %s" % (window[0].decode() if window else "-", screenshot))
        return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
