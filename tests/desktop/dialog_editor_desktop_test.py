#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the dialog editor (dialog_editor_demo) on a script on a private X server (Xvfb +
openbox): a button of the design copy is dragged with xdotool (real X pointer events), the
screen is saved with the editor and its design copy (dialog_editor.png, or the path given)
for a person to look at, OK is clicked in the editor, and the script file is checked: only
the dragged button's line changed, by the grid rules of the design surface. Then the
editor is opened over a large script window on a dialog that lies under it: the design copy
must be stacked above that window (dialog_editor_front.png shows it).

usage: dialog_editor_desktop_test.py DEMO [SCREENSHOT]
Exit status 0 passed, 1 failed, 77 skipped (a tool is not installed).
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "system"))
from checks import Checks  # noqa: E402
import xvfb  # noqa: E402
from xvfb import Desktop, missing  # noqa: E402

SKIP = 77
SCRIPT = [
    "rem designed on the desktop",
    "DIALOG CREATE,Desktop Design,40,420,260,160,-",
    "  BUTTON(B1;20;20;64;24;Drag me),-",
    "  TEXT(T1;70;20;;;A label),-",
    "  EDIT(E1;100;20;;;text)",
    ":evloop",
    "  wait event",
]
# The press at the middle of the button, handle left and top 18: moved by 40, 30 on the
# grid of 2 the handle gets 56, 46, and so the button 58, 48. The size stays as written.
EXPECTED = SCRIPT[:2] + ["  BUTTON(B1;48;58;64;24;Drag me),-"] + SCRIPT[3:]


def wait_for(what, probe, timeout=15.0):
    return xvfb.wait_for(what, probe, timeout)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    demo = os.path.abspath(sys.argv[1])
    shot = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "dialog_editor.png")
    tool = missing("Xvfb", "openbox", "xdotool", "xwininfo", "import")
    if tool:
        print("skipped: %s is not installed" % tool)
        return SKIP
    checks = Checks()
    with tempfile.TemporaryDirectory() as tmp, Desktop(window_manager=True) as desktop:
        env = desktop.env(tmp)
        env["QT_QPA_PLATFORM"] = "xcb"
        lsan = env.get("LSAN_OPTIONS", "")
        env["LSAN_OPTIONS"] = (lsan + ":" if lsan else "") + "suppressions=" + os.path.join(HERE, "lsan.supp")

        def run(argv):
            return subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  text=True, timeout=30)

        def geometry(window):
            """The client area of a window on the screen (xwininfo's absolute position)."""
            values = {}
            for line in run(["xwininfo", "-id", window]).stdout.splitlines():
                key, _, value = line.strip().partition(":")
                if value.strip().lstrip("-").isdigit():
                    values[key] = int(value)
            return {"X": values.get("Absolute upper-left X"), "Y": values.get("Absolute upper-left Y"),
                    "WIDTH": values.get("Width"), "HEIGHT": values.get("Height")}

        script = os.path.join(tmp, "designed.gvc")
        with open(script, "w", newline="\n") as out:
            out.write("\n".join(SCRIPT) + "\n")
        editor = subprocess.Popen([demo, script], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            copy = wait_for("the design copy", lambda: run(
                ["xdotool", "search", "--onlyvisible", "--name", "^Desktop Design$"]).stdout.split())[0]
            window = wait_for("the editor", lambda: run(
                ["xdotool", "search", "--onlyvisible", "--name", "^Dialog Editor$"]).stdout.split())[0]
            time.sleep(0.5)
            where = geometry(copy)
            checks.equal((where.get("WIDTH"), where.get("HEIGHT")), (260, 160), "client size of the copy")
            x, y = where["X"] + 20 + 32, where["Y"] + 20 + 12
            run(["xdotool", "mousemove", "--sync", str(x), str(y)])
            time.sleep(0.2)
            run(["xdotool", "mousedown", "1"])
            time.sleep(0.3)
            for step in range(1, 11):
                run(["xdotool", "mousemove", "--sync", str(x + 4 * step), str(y + 3 * step)])
                time.sleep(0.03)
            time.sleep(0.2)
            run(["xdotool", "mouseup", "1"])
            time.sleep(0.6)
            checks.equal(run(["import", "-window", "root", shot]).returncode, 0, "screenshot taken")

            # OK on the element page goes back to the dialog page; the second one closes.
            edit = geometry(window)
            for _ in range(2):
                run(["xdotool", "mousemove", "--sync", str(edit["X"] + 8 + 38), str(edit["Y"] + 232 + 13)])
                run(["xdotool", "click", "1"])
                time.sleep(0.5)
            try:
                status = editor.wait(20)
            except subprocess.TimeoutExpired:
                status = None
            checks.equal(status, 0, "exit status of the editor after OK")
            with open(script, newline="") as written:
                checks.equal(written.read().split("\n")[:-1], EXPECTED, "the script after the drag")
        finally:
            if editor.poll() is None:
                editor.terminate()
                try:
                    editor.wait(5)
                except subprocess.TimeoutExpired:
                    editor.kill()
                    editor.wait()
            err = editor.stderr.read().decode(errors="replace") if editor.stderr else ""
            if "ERROR: LeakSanitizer" in err or "runtime error" in err or "AddressSanitizer" in err:
                checks.check(False, "sanitizer report from the dialog editor:\n" + err[-4000:])
        check_copy_in_front(checks, demo, run, tmp, env, os.path.splitext(shot)[0] + "_front.png")
        return checks.finish("dialog editor desktop checks")


def stacking(run):
    """The managed windows from bottom to top, as the window manager stacks them."""
    line = run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]).stdout
    return [int(w.strip(), 16) for w in line.partition("#")[2].split(",") if w.strip()]


def check_copy_in_front(checks, demo, run, tmp, env, shot):
    """Opened over a large script window, the design copy of a dialog that lies wholly
    under that window is stacked above it and above the editor, and stays above the
    script window after the editor is clicked."""
    script = os.path.join(tmp, "front.gvc")
    with open(script, "w", newline="\n") as out:
        out.write("DIALOG CREATE,Front Copy,100,120,300,160,-\n  BUTTON(B1;20;20;64;24;Seen)\n")
    editor = subprocess.Popen([demo, "--behind", script], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)
    try:
        def find(name):
            return wait_for(name, lambda: run(
                ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name]).stdout.split())[0]
        behind, window, copy = (int(find(n)) for n in ("Script Window", "Dialog Editor", "Front Copy"))
        # The manager restacks when it gets to it: on a busy machine that can take a while,
        # so the order is read until it settles on the copy in front (or 5 s have passed).
        deadline = time.monotonic() + 5
        while True:
            time.sleep(0.2)
            order = stacking(run)
            settled = copy in order and window in order and behind in order and \
                order.index(copy) > max(order.index(window), order.index(behind))
            if settled or time.monotonic() > deadline:
                break
        checks.check(behind in order and copy in order and window in order,
                     "the three windows are managed: %s" % order)
        if copy in order and window in order and behind in order:
            checks.check(order.index(copy) > order.index(behind), "the copy is above the script window")
            checks.check(order.index(copy) > order.index(window), "the copy opens above the editor")
        state = run(["xwininfo", "-id", str(copy)]).stdout
        checks.check("IsViewable" in state, "the copy is viewable")
        checks.equal(run(["import", "-window", "root", shot]).returncode, 0, "screenshot taken")
        # Clicking the editor's caption brings it forward; the copy stays above the script.
        edit = run(["xwininfo", "-id", str(window)]).stdout
        x = int(edit.split("Absolute upper-left X:")[1].split()[0])
        y = int(edit.split("Absolute upper-left Y:")[1].split()[0])
        run(["xdotool", "mousemove", "--sync", str(x + 60), str(y - 8)])
        run(["xdotool", "click", "1"])
        time.sleep(0.5)
        order = stacking(run)
        if copy in order and behind in order:
            checks.check(order.index(copy) > order.index(behind),
                         "the copy stays above the script window: %s" % order)
        run(["xdotool", "key", "--window", str(window), "Escape"])
        try:
            status = editor.wait(20)
        except subprocess.TimeoutExpired:
            status = None
        checks.equal(status, 3, "the editor ended with Cancel")
    finally:
        if editor.poll() is None:
            editor.terminate()
            editor.wait(5)


if __name__ == "__main__":
    sys.exit(main())
