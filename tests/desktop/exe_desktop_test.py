#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Built programs and the tool programs on a private X server (Xvfb + openbox).

- a launcher and an integrated program built with an icon made by icotool show that icon
  on their dialog: _NET_WM_ICON, read with xprop, holds the icon's pixels;
- a launcher that cannot reach its runtime shows "Cannot run script" in a window titled
  "Grovane" until its OK is pressed, then exits 127;
- Tip of the Day stores "No" as "Show Tip" when "Show tips at start-up" is unticked and
  the empty text when it is ticked again;
- screenshots for a person to look at, left in the folder given: the Create EXE dialog,
  the tool manager, Tip of the Day, Window Spy reading Tip of the Day, and the "Cannot run
  script" window.

- the environment (GROVANE, when given) with nothing on PATH: Tip of the Day at start-up,
  Tools > Window Spy, and Run > Create EXE's Create and Test for a script named without
  a folder.

usage: exe_desktop_test.py GVRUN GVMAKEEXE TOOLS SCREENSHOT_FOLDER [GROVANE]
Exit status 0 passed, 1 failed, 77 skipped (no Xvfb, openbox, xdotool, xprop or icotool).
"""
import os
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "system"))
from checks import Checks  # noqa: E402
from xvfb import Desktop, missing  # noqa: E402
from exe_test import make_icons  # noqa: E402

SKIP = 77
DIALOG_SCRIPT = """DIALOG CREATE,Icon check,-1,0,220,80,TEXT(T;20;20;;;Look at my icon),BUTTON(Quit;40;120;80;24;Quit)
:Wait
WAIT EVENT
GOTO @EVENT()
:TIMER
GOTO Wait
:QUITBUTTON
:CLOSE
STOP
"""


def icon_pixels(icon):
    """The 32 x 32 ARGB values of a 766-byte icon file's image, top row first."""
    image = icon[22:]
    palette = image[40:104]
    colour, mask = image[104:616], image[616:744]
    pixels = []
    for y in range(32):
        row = 31 - y
        for x in range(32):
            pair = colour[row * 16 + x // 2]
            index = pair >> 4 if x % 2 == 0 else pair & 15
            clear = mask[row * 4 + x // 8] & (0x80 >> (x % 8))
            b, g, r = palette[4 * index], palette[4 * index + 1], palette[4 * index + 2]
            pixels.append(0 if clear else (0xFF << 24 | r << 16 | g << 8 | b))
    return pixels


class Session:
    def __init__(self, desktop, tmp):
        self.desktop = desktop
        self.tmp = tmp
        self.env = desktop.env(tmp)
        self.env["PATH"] = os.environ["PATH"]
        self.env["QT_QPA_PLATFORM"] = "xcb"
        lsan = self.env.get("LSAN_OPTIONS", "")
        self.env["LSAN_OPTIONS"] = (lsan + ":" if lsan else "") + "suppressions=" + os.path.join(HERE, "lsan.supp")
        self.processes = []

    def run(self, argv, **kwargs):
        return subprocess.run(argv, env=kwargs.pop("env", self.env), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=60, cwd=self.tmp, **kwargs)

    def start(self, argv, env=None):
        proc = subprocess.Popen(argv, env=env or self.env, cwd=self.tmp, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        self.processes.append(proc)
        return proc

    def window(self, name, timeout=15):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            found = self.run(["xdotool", "search", "--onlyvisible", "--name", name]).stdout.split()
            if found:
                time.sleep(0.4)  # let the window manager map and the program paint it
                return found[0]
            time.sleep(0.1)
        return None

    def click(self, window, x, y):
        self.run(["xdotool", "mousemove", "--window", window, str(x), str(y)])
        time.sleep(0.05)
        self.run(["xdotool", "click", "1"])
        time.sleep(0.2)

    def screenshot(self, path):
        self.run(["import", "-window", "root", path])
        print("screenshot:", path)

    def finish(self, proc, timeout=15):
        try:
            out, err = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            out, err = proc.communicate()
            return None, out, err
        return proc.returncode, out, err

    def stop_all(self):
        for proc in self.processes:
            if proc.poll() is None:
                proc.kill()
                proc.wait()

    def read_setting(self, gvrun, section, name):
        probe = os.path.join(self.tmp, "probe.gvc")
        with open(probe, "w") as f:
            f.write("INFO [@REGREAD(CURUSER,Software\\Tarnwell\\Grovane\\2.0\\%s,%s)]\n" % (section, name))
        return self.run([gvrun, "--console", probe]).stdout.strip()


def icon_test(c, s, gvrun, gvmakeexe, icons):
    script = os.path.join(s.tmp, "iconcheck.gvc")
    with open(script, "w") as f:
        f.write(DIALOG_SCRIPT)
    with open(icons[4], "rb") as f:
        expected = icon_pixels(f.read())
    env = dict(s.env)
    env["PATH"] = os.path.dirname(os.path.abspath(gvrun)) + ":" + env["PATH"]
    for kind in ("--launcher", "--integrated"):
        out = os.path.join(s.tmp, "iconcheck" + kind[2:5])
        built = s.run([gvmakeexe, script, "--output", out, kind, "--icon", icons[4]], env=env)
        c.equal(built.stdout.strip(), "Finished", "build " + kind)
        proc = s.start([out], env=env)
        window = s.window("^Icon check$")
        c.check(window is not None, kind + ": the dialog appears")
        if window is None:
            continue
        # As plain numbers: width, height, then ARGB values, top row first.
        prop = s.run(["xprop", "-id", window, "-notype", "-f", "_NET_WM_ICON", "32c", "=$0+\n",
                      "_NET_WM_ICON"]).stdout
        values = [int(v) for v in prop.split("=", 1)[1].replace(",", " ").split()] if "=" in prop else []
        c.check(values[:2] == [32, 32], kind + ": a 32 x 32 window icon, seen %r" % values[:2])
        seen = values[2:2 + 32 * 32]
        # Transparent pixels count by their alpha alone.
        same = sum(1 for a, b in zip(seen, expected) if (a >> 24) == (b >> 24) == 0 or a == b)
        c.equal(same, 32 * 32, kind + ": window icon pixels equal to the icon file's")
        # Clicks rather than keys: a key whose release reaches no window stays down and
        # repeats into the next program's dialog.
        s.click(window, 120 + 40, 40 + 12)  # Quit
        code, _, err = s.finish(proc)
        c.equal(code, 0, kind + ": the program ends when Quit is pressed (%s)" % err.strip())


def cannot_run_test(c, s, gvmakeexe, shots):
    script = os.path.join(s.tmp, "orphan.gvc")
    with open(script, "w") as f:
        f.write("INFO never\n")
    out = os.path.join(s.tmp, "orphan")
    s.run([gvmakeexe, script, "--output", out, "--launcher"])
    env = dict(s.env)
    env["PATH"] = "/usr/bin:/bin"
    proc = s.start([out], env=env)
    window = s.window("^Grovane$")
    c.check(window is not None, "the Cannot run script window appears")
    if window is not None:
        s.screenshot(os.path.join(shots, "cannot_run_script.png"))
        s.click(window, 120, 62 + 12)  # OK
    code, _, err = s.finish(proc)
    lines = err.splitlines()
    c.equal((code, lines[:1]), (127, ["Cannot run script"]), "the launcher without a runtime")
    c.check(len(lines) == 2 and lines[1].startswith("gvrun was not found beside the program (%s)" % s.tmp),
            "the second line names gvrun and where it was looked for: %r" % err)


def tip_test(c, s, gvrun, tools, shots):
    tip = os.path.join(tools, "tipofday")
    c.equal(s.read_setting(gvrun, "TipOfDay", "Show Tip"), "[]", "Show Tip before the first run")
    for ticked_before, stored in ((True, "[No]"), (False, "[]")):
        proc = s.start([gvrun, tip])
        window = s.window("^Tip of the Day$")
        c.check(window is not None, "Tip of the Day appears")
        if window is None:
            s.finish(proc, 1)
            continue
        if ticked_before:
            s.screenshot(os.path.join(shots, "tip_of_the_day.png"))
        s.click(window, 16 + 10, 162 + 11)   # "Show tips at start-up"
        s.click(window, 300 + 42, 158 + 13)  # Close
        code, _, err = s.finish(proc)
        c.equal(code, 0, "Tip of the Day closes (%s)" % err.strip())
        c.equal(s.read_setting(gvrun, "TipOfDay", "Show Tip"), stored,
                "Show Tip after a click on a box that was %s" % ("ticked" if ticked_before else "unticked"))


def dialog_screenshots(c, s, gvrun, gvmakeexe, tools, shots):
    script = os.path.join(s.tmp, "Shown.gvc")
    with open(script, "w") as f:
        f.write("INFO shown\n")
    proc = s.start([gvmakeexe, "--dialog", script])
    window = s.window("^Create EXE$")
    c.check(window is not None, "the Create EXE dialog appears")
    if window is not None:
        s.screenshot(os.path.join(shots, "create_exe_dialog.png"))
        s.click(window, 8 + 42, 136 + 13)  # Create
        time.sleep(0.5)
        c.check(os.path.exists(os.path.join(s.tmp, "Shown")), "Create in the dialog builds the program")
        s.click(window, 192 + 42, 136 + 13)  # Exit
    code, _, err = s.finish(proc)
    c.equal(code, 0, "the Create EXE dialog closes with Exit (%s)" % err.strip())

    key = "Software\\Tarnwell\\Grovane\\2.0\\Tools\\Tool"
    seed = os.path.join(s.tmp, "seed.gvc")
    with open(seed, "w") as f:
        f.write("REGISTRY WRITE,CURUSER,%s1,Name,Terminal\nREGISTRY WRITE,CURUSER,%s1,Path,/usr/bin/xterm\n"
                "REGISTRY WRITE,CURUSER,%s2,Name,Notes\nREGISTRY WRITE,CURUSER,%s2,Path,/usr/bin/xedit notes.txt\n"
                % (key, key, key, key))
    s.run([gvrun, "--console", seed])
    proc = s.start([gvrun, os.path.join(tools, "toolmgr")])
    window = s.window("^Add-in Tools$")
    c.check(window is not None, "the tool manager appears")
    if window is not None:
        s.click(window, 10 + 40, 26 + 26)  # the second tool in the list
        s.screenshot(os.path.join(shots, "tool_manager.png"))
        s.click(window, 280 + 65, 96 + 12)  # Move up
        s.click(window, 280 + 65, 26 + 12)  # OK
    code, _, err = s.finish(proc)
    c.equal(code, 0, "the tool manager closes with OK (%s)" % err.strip())
    c.equal(s.read_setting(gvrun, "Tools\\Tool1", "Name"), "[Notes]", "Move up and OK reorder the tools")
    c.equal(s.read_setting(gvrun, "Tools\\Tool2", "Path"), "[/usr/bin/xterm]", "the moved tool keeps its path")


def window_spy_test(c, s, gvrun, tools, shots):
    """Window Spy over the Tip of the Day dialog: the screenshot shows what it read."""
    tip = s.start([gvrun, os.path.join(tools, "tipofday")])
    tip_window = s.window("^Tip of the Day$")
    spy = s.start([gvrun, os.path.join(tools, "winspy")])
    window = s.window("^Window Spy$")
    c.check(window is not None and tip_window is not None, "Window Spy and Tip of the Day appear")
    if window is not None and tip_window is not None:
        s.run(["xdotool", "windowmove", window, "40", "40"])
        s.run(["xdotool", "mousemove", "--window", tip_window, "200", "80"])
        time.sleep(1.0)  # four readings a second
        s.screenshot(os.path.join(shots, "window_spy.png"))
        s.click(window, 250 + 40, 124 + 12)  # Close
        s.click(tip_window, 300 + 42, 158 + 13)  # Close
    code, _, err = s.finish(spy)
    c.equal(code, 0, "Window Spy closes with Close (%s)" % err.strip())
    s.finish(tip)


def environment_test(c, s, grovane, shots):
    """The environment as a new user starts it, with no runtime on PATH and a script named
    without a folder: Tip of the Day appears at start-up, Tools > Window Spy opens, and Run >
    Create EXE builds a launcher whose Test runs it with the environment's runtime."""
    work = os.path.join(s.tmp, "newcomer")
    config = os.path.join(work, "config")
    os.makedirs(config)
    with open(os.path.join(work, "greeter.gvc"), "w") as f:
        f.write("TITLE Greeter\nINFO Hello from the greeter\n")
    env = dict(s.env, PATH="/usr/bin:/bin", XDG_CONFIG_HOME=config, HOME=work)
    proc = subprocess.Popen([grovane, "--no-splash", "greeter.gvc"], env=env, cwd=work,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    s.processes.append(proc)
    tip = s.window("^Tip of the Day$")
    c.check(tip is not None, "Tip of the Day appears at start-up")
    if tip is not None:
        s.screenshot(os.path.join(shots, "environment_tip_at_start.png"))
        s.click(tip, 300 + 42, 158 + 13)  # Close
    main = s.window("^Visual Grovane$")
    c.check(main is not None, "the main window appears")
    if main is None:
        return

    def menu(*keys):
        s.run(["xdotool", "windowactivate", "--sync", main])
        time.sleep(0.3)
        for key in keys:
            s.run(["xdotool", "key", "--clearmodifiers", key])
            time.sleep(0.3)

    menu("alt+t", "s")
    spy = s.window("^Window Spy$")
    c.check(spy is not None, "Tools > Window Spy opens Window Spy")
    if spy is not None:
        s.click(spy, 250 + 40, 124 + 12)  # Close

    menu("alt+r", "x")
    dialog = s.window("^Create EXE$")
    c.check(dialog is not None, "Run > Create EXE opens the dialog")
    if dialog is None:
        return
    s.click(dialog, 8 + 42, 136 + 13)  # Create
    time.sleep(0.5)
    built = os.path.join(work, "greeter")
    c.check(os.path.exists(built) and os.path.getsize(built) < 278528,
            "Create builds the launcher greeter beside the script")
    s.click(dialog, 100 + 42, 136 + 13)  # Test
    greeting = s.window("^Greeter$")
    c.check(greeting is not None, "Test runs the launcher, which finds the environment's runtime")
    if greeting is not None:
        s.screenshot(os.path.join(shots, "environment_create_exe_test.png"))
        s.run(["xdotool", "windowactivate", "--sync", greeting])
        s.run(["xdotool", "key", "Return"])
    s.click(dialog, 192 + 42, 136 + 13)  # Exit


def main():
    if len(sys.argv) not in (5, 6):
        print(__doc__)
        return 2
    gvrun, gvmakeexe, tools, shots = (os.path.abspath(a) for a in sys.argv[1:5])
    grovane = os.path.abspath(sys.argv[5]) if len(sys.argv) == 6 else None
    absent = missing("Xvfb", "openbox", "xdotool", "xprop", "icotool", "import")
    if absent:
        print("skipped: %s is not installed" % absent)
        return SKIP
    os.makedirs(shots, exist_ok=True)
    c = Checks()
    with tempfile.TemporaryDirectory(prefix="exe-desktop-") as tmp:
        os.makedirs(os.path.join(tmp, "config"))
        icons = make_icons(tmp)
        with Desktop(window_manager=True) as desktop:
            s = Session(desktop, tmp)
            try:
                icon_test(c, s, gvrun, gvmakeexe, icons)
                cannot_run_test(c, s, gvmakeexe, shots)
                tip_test(c, s, gvrun, tools, shots)
                dialog_screenshots(c, s, gvrun, gvmakeexe, tools, shots)
                window_spy_test(c, s, gvrun, tools, shots)
                if grovane is not None:
                    environment_test(c, s, grovane, shots)
            finally:
                s.stop_all()
    return c.finish("desktop checks of built programs")


if __name__ == "__main__":
    sys.exit(main())
