#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""gvrun on a Wayland session. With both an X server (DISPLAY) and a compositor
(WAYLAND_DISPLAY), as on every Wayland desktop with XWayland, gvrun takes X11, so a script
finds its own dialog with @WINEXISTS and moves it. With a compositor alone (weston's
headless backend), the dialog script still runs, and the first window-automation call says
once on standard error that window automation needs X11.

usage: wayland_desktop_test.py GVRUN
Exit status 0 passed, 1 failed, 77 skipped (no Xvfb or weston on this machine).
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
NOTICE = "Window automation needs X11"

SCRIPT = """DIALOG CREATE,Own Dialog,-1,0,200,100,-
  BUTTON(B1;40;20;80;24;OK)
WAIT 0.5
LIST 1,CREATE
IF @WINEXISTS(Own Dialog)
  LIST 1,ADD,found
ELSE
  LIST 1,ADD,not found
END
WINDOW POSITION,Own Dialog,30,40
IF @WINEXISTS(Own Dialog)
  LIST 1,ADD,found again
END
LIST 1,SAVEFILE,%1
EXIT
"""


class Compositor:
    """weston with its headless backend and the kiosk shell (no clients of its own), on a
    socket in a private runtime folder; stopped by process id."""

    def __init__(self, runtime):
        self.runtime = runtime
        self.socket = "grovane-test"
        self.process = None

    def __enter__(self):
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--shell=kiosk-shell.so", "--no-config",
             "--idle-time=0", "--socket=" + self.socket],
            env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not os.path.exists(os.path.join(self.runtime, self.socket)):
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError("weston did not start")
            time.sleep(0.05)
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return False


def run_script(gvrun, folder, env):
    script = os.path.join(folder, "own.gvc")
    result = os.path.join(folder, "result.txt")
    with open(script, "w") as f:
        f.write(SCRIPT)
    if os.path.exists(result):
        os.remove(result)
    ran = subprocess.run([gvrun, script, result], env=env, capture_output=True, text=True,
                         timeout=60)
    lines = open(result).read().splitlines() if os.path.exists(result) else None
    return ran, lines


def main():
    gvrun = sys.argv[1]
    absent = xvfb.missing("Xvfb", "weston")
    if absent:
        print(f"skipped: {absent} is not installed (scripts/install-deps.sh installs it)")
        return SKIP
    failures = []
    with tempfile.TemporaryDirectory(prefix="grovane-wayland-") as folder:
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        with Compositor(runtime) as compositor, xvfb.Desktop(window_manager=True) as desktop:
            env = desktop.env()
            env.update(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=compositor.socket,
                       XDG_CONFIG_HOME=os.path.join(folder, "config"))
            # Sanitizer builds: leaks inside system libraries are not ours (see lsan.supp).
            lsan = env.get("LSAN_OPTIONS", "")
            env["LSAN_OPTIONS"] = (lsan + ":" if lsan else "") + "suppressions=" + \
                os.path.join(HERE, "lsan.supp")
            ran, lines = run_script(gvrun, folder, env)
            print("DISPLAY and WAYLAND_DISPLAY:", ran.returncode, lines, repr(ran.stderr))
            if ran.returncode != 0 or lines != ["found", "found again"]:
                failures.append("with an X server beside the compositor, the script did not "
                                f"find its own dialog: {ran.returncode} {lines} {ran.stderr!r}")
            if NOTICE in ran.stderr:
                failures.append("the no-X11 notice appeared although X11 was there")

            del env["DISPLAY"]
            # Qt's Wayland plug-in is unloaded at exit, so what it keeps until then shows as
            # leaks of an unknown module, which no suppression can name: the leak check is
            # left to the other tests for this run.
            env["LSAN_OPTIONS"] += ":detect_leaks=0"
            ran, lines = run_script(gvrun, folder, env)
            print("WAYLAND_DISPLAY only:", ran.returncode, lines, repr(ran.stderr))
            if ran.returncode != 0 or lines != ["not found"]:
                failures.append(f"the dialog script did not run on Wayland: {ran.returncode} "
                                f"{lines} {ran.stderr!r}")
            if ran.stderr.count(NOTICE) != 1 or "Wayland" not in ran.stderr:
                failures.append(f"the Wayland notice did not appear exactly once: {ran.stderr!r}")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
