#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Walks the accessibility tree of a script's dialog and message box the way a screen
reader does: gvrun runs a script on a private X server (Xvfb) with a private session bus
and the AT-SPI bus on it, and the tree is read over AT-SPI (pyatspi). The EDIT and the
COMBO must be named by the TEXT before them, the BUTTON by its caption without "&", the
message box's icon by its kind, and the program by its script. Then the environment's main
window: every toolbar button has a name and a description, and the script's text a name.

usage: accessibility_desktop_test.py GVRUN [GROVANE]
Exit status 0 passed, 1 failed, 77 skipped (a tool or pyatspi is not installed).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "system"))

try:
    import pyatspi  # noqa: E402
except ImportError:
    # The system's Python has the bindings when another one runs the tests.
    system_python = "/usr/bin/python3"
    if os.path.exists(system_python) and os.path.realpath(sys.executable) != system_python and \
            not os.environ.get("GROVANE_ATSPI_REEXEC"):
        os.environ["GROVANE_ATSPI_REEXEC"] = "1"
        os.execv(system_python, [system_python] + sys.argv)
    print("skipped: pyatspi is not installed")
    sys.exit(SKIP)

from checks import Checks  # noqa: E402
from xvfb import Desktop, missing  # noqa: E402

SCRIPT = """DIALOG CREATE,Sign in,-1,0,260,150,-
  TEXT(T1;12;10;;;Name:),-
  EDIT(E1;10;70),-
  TEXT(T2;40;10;;;Fruit:),-
  COMBO(C1;38;70),-
  BUTTON(B1;80;10;64;24;&Go)
INFO Ready to sign in
WAIT EVENT
"""

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def walk(node, depth=0, out=None):
    """(role name, accessible name) of every node under node."""
    out = [] if out is None else out
    if node is None or depth > 30:
        return out
    try:
        out.append((node.getRoleName(), node.name))
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), depth + 1, out)
    except Exception:  # a node that went away meanwhile
        pass
    return out


def described(node, depth=0, out=None):
    """(role, name, description) of every node under node."""
    out = [] if out is None else out
    if node is None or depth > 30:
        return out
    try:
        out.append((node.getRoleName(), node.name, node.description))
        for i in range(node.childCount):
            described(node.getChildAtIndex(i), depth + 1, out)
    except Exception:  # a node that went away meanwhile
        pass
    return out


def environment_checks(checks, grovane, env, tmp, processes):
    """The environment's toolbar buttons and script text, as a screen reader finds them."""
    script = os.path.join(tmp, "hello.gvc")
    with open(script, "w") as out:
        out.write("INFO Hello\n")
    ide = subprocess.Popen([grovane, "--no-splash", script], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    processes.append(ide)
    nodes = []
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        nodes = described(pyatspi.Registry.getDesktop(0))
        if any(r == "text" and n == "Script text" for r, n, _ in nodes):
            break
        time.sleep(0.5)
    toolbar = [(r, n, d) for r, n, d in nodes if r in ("push button", "check box") and
               d.startswith("The menu command")]
    shown = "\n".join("  %s: %r %r" % node for node in toolbar)
    if os.environ.get("GROVANE_ATSPI_SHOW"):
        print(shown)
    checks.check(len(toolbar) >= 15 and all(n for _, n, _ in toolbar),
                 "every toolbar button has a name and a description:\n" + shown)
    checks.check(("push button", "Run", "The menu command Run (F9)") in toolbar,
                 "the Run button is named and described with its key")
    checks.check(any(r == "text" and n == "Script text" for r, n, _ in nodes),
                 "the script's text is named")


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    gvrun = os.path.abspath(sys.argv[1])
    tool = missing("Xvfb", "dbus-daemon")
    if tool or not os.path.exists(LAUNCHER):
        print("skipped: %s is not installed" % (tool or LAUNCHER))
        return SKIP
    checks = Checks()
    with tempfile.TemporaryDirectory() as tmp, Desktop() as desktop:
        os.chmod(tmp, 0o700)
        env = desktop.env(tmp)
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["NO_AT_BRIDGE"] = "0"
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        processes = [bus]
        try:
            env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
            launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            processes.append(launcher)
            time.sleep(1.0)
            script = os.path.join(tmp, "sign_in.gvc")
            with open(script, "w") as out:
                out.write(SCRIPT)
            run = subprocess.Popen([gvrun, script], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
            processes.append(run)
            # pyatspi reads the bus from this process's environment.
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
            os.environ["DISPLAY"] = env["DISPLAY"]
            names = []
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline:
                names = walk(pyatspi.Registry.getDesktop(0))
                if ("push button", "Go") in names and any(n == "Information" for _, n in names):
                    break
                time.sleep(0.5)
            shown = "\n".join("  %s: %r" % pair for pair in names if pair[1])
            if os.environ.get("GROVANE_ATSPI_SHOW"):
                print(shown)
            checks.check(("text", "Name:") in names, "the EDIT is named by its TEXT:\n" + shown)
            checks.check(any(n == "Fruit:" and r != "label" for r, n in names),
                         "the COMBO is named by its TEXT")
            checks.check(("push button", "Go") in names, "the BUTTON is named by its caption without &")
            checks.check(any(n == "Information" for _, n in names), "the message box icon is named")
            checks.check(("application", "sign_in.gvc") in names,
                         "the program is named by its script:\n" + shown)
            if len(sys.argv) > 2:
                environment_checks(checks, os.path.abspath(sys.argv[2]), env, tmp, processes)
        finally:
            for proc in reversed(processes):
                if proc.poll() is None:
                    proc.terminate()
                    try:
                        proc.wait(5)
                    except subprocess.TimeoutExpired:
                        proc.kill()
                        proc.wait()
    return checks.finish("accessibility desktop checks")


if __name__ == "__main__":
    sys.exit(main())
