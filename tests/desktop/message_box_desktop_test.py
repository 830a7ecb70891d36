#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A message box of gvrun on a private X server with openbox: a short INFO box is wide
enough for its caption, offers no maximise action, and a run without XDG_RUNTIME_DIR
writes nothing to standard error. A script error raised on a continuation line of DIALOG
CREATE opens the "Script Error" window at that line (its report is read with Ctrl+C and
xclip). Leaves screenshots of the box and the error window. (The long text that scrolls is
checked offscreen in tests/gui/message_box_test.cpp.)

usage: message_box_desktop_test.py GVRUN [SCREENSHOT-PREFIX]
Exit status 0 passed, 1 failed, 77 skipped (no Xvfb on this machine).
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "system"))
import xvfb  # noqa: E402

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))


class Failure(Exception):
    pass


def run(env, argv):
    return subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True, timeout=20).stdout


def wait_for_window(env, name, timeout=15.0):
    """The visible window named name, once the window manager has taken it in hand."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for window in run(env, ["xdotool", "search", "--name", "^%s$" % name]).split():
            state = run(env, ["xwininfo", "-id", window])
            actions = run(env, ["xprop", "-id", window, "_NET_WM_ALLOWED_ACTIONS"])
            if "IsViewable" in state and "_NET_WM_ACTION" in actions:
                return window
        time.sleep(0.1)
    names = [run(env, ["xdotool", "getwindowname", w]).strip()
             for w in run(env, ["xdotool", "search", "--name", "."]).split()]
    raise Failure("no window named %r appeared (windows: %r)" % (name, names))


def frame_extents(env, window):
    """The window's size with the window manager's frame, and the screen's size."""
    info = run(env, ["xwininfo", "-id", window, "-frame"])
    values = {}
    for line in info.splitlines():
        if ":" in line:
            key, _, value = line.strip().partition(":")
            values[key.strip()] = value.strip()
    return int(values["Width"]), int(values["Height"]), int(values["Absolute upper-left Y"])


def check_box(env, gvrun, folder, text, shot):
    """Shows INFO text, looks at the box and answers it with Return."""
    script = os.path.join(folder, os.path.basename(shot).replace(".png", ".gvc"))
    with open(script, "w") as f:
        f.write("INFO %s\n" % text)
    proc = subprocess.Popen([gvrun, script], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        try:
            window = wait_for_window(env, "Visual Grovane")
        except Failure as failure:
            raise Failure("INFO %.20s...: %s; gvrun status %r" % (text, failure, proc.poll()))
        time.sleep(0.5)
        run(env, ["import", "-window", "root", shot])
        actions = run(env, ["xprop", "-id", window, "_NET_WM_ALLOWED_ACTIONS"])
        if "_NET_WM_ACTION_CLOSE" not in actions:
            raise Failure("the window manager was not told of the box's actions: %r" % actions)
        if "MAXIMIZE" in actions:
            raise Failure("the box can be maximised: %r" % actions)
        width, height, top = frame_extents(env, window)
        if top < 0 or top + height > 768:
            raise Failure("the box (%d high at %d) does not fit the 768-pixel screen" % (height, top))
        if width < 200:
            raise Failure("the box is %d pixels wide, too narrow for its caption" % width)
        run(env, ["xdotool", "windowactivate", "--sync", window])
        run(env, ["xdotool", "key", "--window", window, "Return"])
        out, err = proc.communicate(timeout=15)
    except BaseException:
        proc.kill()
        out, err = proc.communicate()
        sys.stderr.write(err.decode(errors="replace"))
        raise
    if proc.returncode != 0:
        raise Failure("gvrun ended with status %d" % proc.returncode)
    if err:
        raise Failure("gvrun wrote to standard error: %r" % err.decode(errors="replace"))


def check_error_window(env, gvrun, folder, shot):
    """A bad element on the fourth line, a continuation line: the window names line 4."""
    script = os.path.join(folder, "continued.gvc")
    with open(script, "w") as f:
        f.write("REM x\nDIALOG CREATE,T,10,10,200,100,-\n  BUTTON(B1;10;10),-\n  FOO(X1),-\n"
                "  EDIT(E1;70;10)\nINFO never\n")
    # The Return that answered a box may still be down on the server, its release sent to
    # a window that was gone: let it go, or its repeats would answer this window too.
    run(env, ["xdotool", "keyup", "Return"])
    proc = subprocess.Popen([gvrun, script], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        try:
            window = wait_for_window(env, "Script Error")
        except Failure as failure:
            raise Failure("%s; gvrun status %r" % (failure, proc.poll()))
        time.sleep(0.5)
        run(env, ["import", "-window", "root", shot])
        subprocess.run(["sh", "-c", "printf nothing | xclip -i -selection clipboard >/dev/null 2>&1"],
                       env=env, timeout=20)
        run(env, ["xdotool", "windowactivate", "--sync", window])
        run(env, ["xdotool", "key", "--window", window, "ctrl+c"])
        time.sleep(0.3)
        report = run(env, ["xclip", "-o", "-selection", "clipboard"])
        run(env, ["xdotool", "key", "--window", window, "Return"])
        out, err = proc.communicate(timeout=15)
    except BaseException:
        proc.kill()
        proc.communicate()
        raise
    if "Line No: 4\n" not in report or "FOO(X1),-" not in report:
        raise Failure("the error window does not name the continuation line: %r" % report)
    if proc.returncode != 14:
        raise Failure("gvrun ended with status %d, not 14" % proc.returncode)
    if "continued.gvc:4: error 14" not in err.decode(errors="replace"):
        raise Failure("the report on standard error names another line: %r" % err)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    gvrun = os.path.abspath(sys.argv[1])
    prefix = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "message_box")
    tool = xvfb.missing("Xvfb")
    if tool:
        print("SKIP: Xvfb is not installed")
        return SKIP
    tool = xvfb.missing("openbox", "xdotool", "xprop", "xwininfo", "import", "xclip")
    if tool:
        print("FAIL: %s is missing (scripts/install-deps.sh installs it)" % tool)
        return 1
    with tempfile.TemporaryDirectory(prefix="gvmsgbox-") as folder, \
            xvfb.Desktop(window_manager=True) as desktop:
        env = desktop.env(folder)
        env.pop("XDG_RUNTIME_DIR", None)  # Qt warns of its absence unless we keep it quiet
        env["QT_QPA_PLATFORM"] = "xcb"
        env["HOME"] = folder
        lsan = env.get("LSAN_OPTIONS", "")
        # Sanitizer builds: leaks inside system libraries are not ours (see lsan.supp), and
        # the list of suppressions used is no output of the script's.
        env["LSAN_OPTIONS"] = (lsan + ":" if lsan else "") + \
            "print_suppressions=0:suppressions=" + os.path.join(HERE, "lsan.supp")
        try:
            check_box(env, gvrun, folder, "Hi", prefix + "_short.png")
            check_error_window(env, gvrun, folder, prefix + "_error.png")
        except Failure as failure:
            print("FAIL:", failure)
            return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
