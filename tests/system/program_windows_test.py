#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""How RUN, RUNH, RUNM and RUNZ show a started program's first window, under Xvfb with
and without a window manager (openbox), read back with xdotool, xprop and xwininfo.

Usage: program_windows_test.py --gvrun PATH/TO/gvrun --window PATH/TO/test_window

Each script starts test_window without waiting and ends at once; gvrun stays until the
window's show state has been applied (at most five seconds), so the state must be
there when it has exited. The scripts run in the desktop host: the console host runs
Qt offscreen through QT_QPA_PLATFORM, which a started Qt program would inherit. Exit status 77 (skipped) when a tool is not installed.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xvfb  # noqa: E402
from checks import Checks  # noqa: E402

CHECKS = Checks()
check = CHECKS.check


def tool_output(desktop, folder, args):
    proc = subprocess.run(args, env=desktop.env(folder), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          timeout=10)
    return proc.stdout.decode()


def find_window(desktop, folder, title):
    """The client window titled title (mapped or not), or None."""
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        ids = tool_output(desktop, folder, ["xdotool", "search", "--name", "^%s$" % title]).split()
        for wid in ids:
            if "_NET_WM_PID(CARDINAL)" in tool_output(desktop, folder, ["xprop", "-id", wid, "_NET_WM_PID"]):
                return wid
        time.sleep(0.05)
    return None


def state_of(desktop, folder, wid):
    """(map state, WM_STATE, _NET_WM_STATE, width, height) of a window."""
    info = tool_output(desktop, folder, ["xwininfo", "-id", wid])
    props = tool_output(desktop, folder, ["xprop", "-id", wid, "WM_STATE", "_NET_WM_STATE"])
    map_state = re.search(r"Map State: (\w+)", info)
    wm_state = re.search(r"window state: (\w+)", props)
    width = re.search(r"Width: (\d+)", info)
    height = re.search(r"Height: (\d+)", info)
    net = re.search(r"_NET_WM_STATE\(ATOM\) = (.*)", props)
    return (map_state.group(1) if map_state else None, wm_state.group(1) if wm_state else None,
            net.group(1) if net else "", int(width.group(1)) if width else 0, int(height.group(1)) if height else 0)


def start_and_look(gvrun, window, desktop, folder, command, title, expect):
    """Runs `command test_window title` from a script that does not wait, then polls the
    window's state until expect(state) holds or two seconds pass. The state seen."""
    script = os.path.join(folder, "start.gvc")
    with open(script, "w") as f:
        f.write("%s %s %s\nRUN echo [@retcode()] [@ok()],WAIT\n" % (command, window, title))
    # Output goes to files: the window program inherits them and outlives gvrun.
    out_path, err_path = os.path.join(folder, "out.txt"), os.path.join(folder, "err.txt")
    started = time.monotonic()
    with open(out_path, "wb") as out_file, open(err_path, "wb") as err_file:
        proc = subprocess.Popen([gvrun, script], env=desktop.env(folder), cwd=folder,
                                stdout=out_file, stderr=err_file, start_new_session=True)
    group = proc.pid
    try:
        proc.wait(timeout=30)
        elapsed = time.monotonic() - started
        out, err = open(out_path, "rb").read(), open(err_path, "rb").read()
        check(proc.returncode == 0 and out.decode() == "[0] [1]\n",
              "%s started the window: %r %r %r" % (command, proc.returncode, out, err))
        check(elapsed < 5.5, "%s: gvrun ended within the five seconds of watching (%.1f s)" % (command, elapsed))
        wid = find_window(desktop, folder, title)
        if wid is None:
            check(False, "%s: the window %s appeared" % (command, title))
            return None
        deadline = time.monotonic() + 2
        state = state_of(desktop, folder, wid)
        while not expect(state) and time.monotonic() < deadline:
            time.sleep(0.05)
            state = state_of(desktop, folder, wid)
        return state
    finally:
        # The window program is in the script's process group; end it by that group's id.
        try:
            os.killpg(group, signal.SIGTERM)
        except ProcessLookupError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gvrun", required=True)
    parser.add_argument("--window", required=True)
    opts = parser.parse_args()
    tool = xvfb.missing("Xvfb", "openbox", "xdotool", "xprop", "xwininfo")
    if tool:
        print("SKIP: %s is not installed" % tool)
        return 77
    gvrun = os.path.abspath(opts.gvrun)
    window = os.path.abspath(opts.window)
    folder = tempfile.mkdtemp(prefix="gvwin-")
    os.mkdir(os.path.join(folder, "config"))

    def maximised(s):
        return "_NET_WM_STATE_MAXIMIZED_VERT" in s[2] and "_NET_WM_STATE_MAXIMIZED_HORZ" in s[2]

    try:
        with xvfb.Desktop(window_manager=True) as desktop:
            s = start_and_look(gvrun, window, desktop, folder, "RUNM", "max-window", maximised)
            check(s is not None and maximised(s) and s[0] == "IsViewable",
                  "RUNM maximises the window: %r" % (s,))
            s = start_and_look(gvrun, window, desktop, folder, "RUNZ", "min-window", lambda s: s[1] == "Iconic")
            check(s is not None and s[1] == "Iconic", "RUNZ iconifies the window: %r" % (s,))
            s = start_and_look(gvrun, window, desktop, folder, "RUNH", "hidden-window",
                               lambda s: s[0] == "IsUnMapped")
            check(s is not None and s[0] == "IsUnMapped" and s[1] != "Normal",
                  "RUNH withdraws the window: %r" % (s,))
            s = start_and_look(gvrun, window, desktop, folder, "RUN", "normal-window",
                               lambda s: s[0] == "IsViewable" and s[1] == "Normal")
            check(s is not None and s[0] == "IsViewable" and s[1] == "Normal" and not maximised(s),
                  "RUN leaves the window as it is: %r" % (s,))

        with xvfb.Desktop(window_manager=False) as desktop:
            s = start_and_look(gvrun, window, desktop, folder, "RUNM", "bare-max",
                               lambda s: (s[3], s[4]) == (1024, 768))
            check(s is not None and (s[3], s[4]) == (1024, 768),
                  "RUNM without a window manager gives the window the screen: %r" % (s,))
            s = start_and_look(gvrun, window, desktop, folder, "RUNH", "bare-hidden",
                               lambda s: s[0] == "IsUnMapped")
            check(s is not None and s[0] == "IsUnMapped", "RUNH without a window manager unmaps: %r" % (s,))
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    return CHECKS.finish("program window checks")


if __name__ == "__main__":
    sys.exit(main())
