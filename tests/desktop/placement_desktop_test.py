#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Window placement on a real desktop (Xvfb + openbox): for every window that remembers
where it was, a placement is stored in the settings, the window is opened, its frame's
corner (and, for windows stored with their size, its client size) is read from the X
server with xwininfo, as the user sees it, and after the window has closed the stored
placement must be exactly what was stored before: read back equals stored, with no creep
from one start to the next. The windows: the icon editor (gvicon), the environment's
main window, script window and debug window, the dialog editor, and Create EXE's dialog
(gvmakeexe --dialog).

usage: placement_desktop_test.py GROVANE GVICON GVMAKEEXE REGISTRY_TOOL
Exit status 0 passed, 1 failed, 77 skipped (a tool is not installed).
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "system"))
from checks import Checks  # noqa: E402
from xvfb import Desktop, missing  # noqa: E402

SKIP = 77
BASE_KEY = "Software\\Tarnwell\\Grovane\\2.0\\"


def wait_for(what, probe, timeout=15.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    raise RuntimeError("timed out waiting for " + what)


class Settings:
    """The placement values of the settings store, through the registry tool."""

    def __init__(self, tool, env):
        self.tool, self.env = tool, env

    def write(self, section, values):
        for name, value in values.items():
            subprocess.run([self.tool, "write", "CURUSER", BASE_KEY + section, name, "4",
                            struct.pack("<i", value).hex()], env=self.env, check=True, timeout=20)

    def read(self, section, names):
        values = {}
        for name in names:
            out = subprocess.run([self.tool, "read", "CURUSER", BASE_KEY + section, name],
                                 env=self.env, stdout=subprocess.PIPE, text=True, check=True,
                                 timeout=20).stdout.split()
            values[name] = struct.unpack("<i", bytes.fromhex(out[1]))[0] if out[0] == "4" else None
        return values


def main():
    if len(sys.argv) < 5:
        print(__doc__)
        return 2
    grovane, gvicon, gvmakeexe, tool = (os.path.abspath(p) for p in sys.argv[1:5])
    absent = missing("Xvfb", "openbox", "xdotool", "xwininfo", "xprop")
    if absent:
        print("skipped: %s is not installed" % absent)
        return SKIP
    checks = Checks()
    with tempfile.TemporaryDirectory() as tmp, Desktop(window_manager=True) as desktop:
        env = desktop.env(tmp)
        env["HOME"] = tmp
        env["QT_QPA_PLATFORM"] = "xcb"
        lsan = env.get("LSAN_OPTIONS", "")
        env["LSAN_OPTIONS"] = (lsan + ":" if lsan else "") + "suppressions=" + os.path.join(HERE, "lsan.supp")
        settings = Settings(tool, env)

        def run(argv):
            return subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  text=True, timeout=20).stdout

        def window(name):
            return wait_for(name, lambda: run(["xdotool", "search", "--onlyvisible", "--name", name]).split())[0]

        def key(win, *keys):
            run(["xdotool", "windowactivate", "--sync", win])
            time.sleep(0.2)
            for k in keys:
                run(["xdotool", "key", "--clearmodifiers", k])
                time.sleep(0.2)

        def seen(win):
            """(frame left, frame top, client width, client height) as the X server has them."""
            info = run(["xwininfo", "-id", win])
            field = {m.group(1): int(m.group(2)) for m in re.finditer(r"^\s*([A-Za-z -]+):\s+(-?\d+)\s*$", info, re.M)}
            return (field["Absolute upper-left X"] - field["Relative upper-left X"],
                    field["Absolute upper-left Y"] - field["Relative upper-left Y"],
                    field["Width"], field["Height"])

        def settled(win):
            """The placement once the window manager has framed the window and it stays put."""
            last = None
            for _ in range(30):
                now = seen(win)
                if now == last:
                    return now
                last = now
                time.sleep(0.2)
            return last

        def stored_placement(section, left, top, size=None):
            values = {"State": 0, "Top": top, "Left": left}
            if size:
                values.update({"Width": size[0], "Height": size[1]})
            settings.write(section, values)
            return values

        def expect_window(section, win, values):
            left, top, width, height = settled(win)
            checks.equal((left, top), (values["Left"], values["Top"]), section + ": frame corner on the screen")
            if "Width" in values:
                checks.equal((width, height), (values["Width"], values["Height"]), section + ": client size")

        def expect_stored(section, values):
            checks.equal(settings.read(section, list(values)), values, section + ": placement stored on closing")

        def finish(proc, what):
            try:
                proc.wait(20)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                checks.check(False, what + " did not end")

        script = os.path.join(tmp, "placed.gvc")
        with open(script, "w") as f:
            f.write('DIALOG CREATE,Placed,-1,0,240,120\n  DIALOG ADD,BUTTON,OK,80,80,64,24\n'
                    'WAIT EVENT\n')

        def single_window(section, left, top, argv, title, close_key):
            """A program that shows one remembered window: opened, read, closed with a key."""
            placed = stored_placement(section, left, top)
            proc = subprocess.Popen(argv, env=env, cwd=tmp, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            try:
                win = window(title)
                expect_window(section, win, placed)
                key(win, close_key)
                finish(proc, os.path.basename(argv[0]))
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
            expect_stored(section, placed)

        single_window("IconEditor", 150, 200, [gvicon], "^Icon Editor - ", "alt+F4")
        single_window("ExeDialog", 250, 150, [gvmakeexe, "--dialog", script], "^Create EXE$", "Escape")

        # The environment: main window, script window, debug window and dialog editor.
        main_at = stored_placement("Main", 60, 30)
        source_at = stored_placement("Sourcewin", 100, 200, (520, 300))
        debug_at = stored_placement("DebugWin", 640, 260, (300, 260))
        designer_at = stored_placement("DialogEditor", 330, 140)
        proc = subprocess.Popen([grovane, "--no-splash", script], env=env, cwd=tmp,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            main_win = window("^Visual Grovane$")
            source_win = window("^" + re.escape(script) + "$")
            expect_window("Main", main_win, main_at)
            expect_window("Sourcewin", source_win, source_at)
            key(source_win, "F6")
            debug_win = window("^Debug Window$")
            expect_window("DebugWin", debug_win, debug_at)
            key(source_win, "F6")
            wait_for("the debug window to close",
                     lambda: not run(["xdotool", "search", "--onlyvisible", "--name", "^Debug Window$"]).split())
            expect_stored("DebugWin", debug_at)
            key(source_win, "ctrl+Home", "F2")
            designer_win = window("^Dialog Editor$")
            expect_window("DialogEditor", designer_win, designer_at)
            key(designer_win, "Escape")
            wait_for("the dialog editor to close",
                     lambda: not run(["xdotool", "search", "--onlyvisible", "--name", "^Dialog Editor$"]).split())
            expect_stored("DialogEditor", designer_at)
            key(main_win, "alt+x")
            finish(proc, "grovane")
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        expect_stored("Main", main_at)
        expect_stored("Sourcewin", source_at)
        return checks.finish("window placement checks")


if __name__ == "__main__":
    sys.exit(main())
