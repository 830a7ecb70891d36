#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs real dialog scripts with gvrun on a private X server (Xvfb + openbox + trayer).

Clicks the dialog's buttons and types into its edit box with xdotool, clicks its tray
icon, asks the window manager to close it, and reads what the script's event loop saw
from the window title, which the script keeps up to date. Then shows a dialog with every
element type and takes a screenshot of the screen (desktop_dialog.png in the current
folder) for a person to look at.

usage: dialog_desktop_test.py GVRUN [SCREENSHOT]
Exit status 0 passed, 1 failed, 77 skipped (no Xvfb on this machine).
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "system"))
import xvfb  # noqa: E402

SKIP = 77
Failure = xvfb.Failure
wait_for = xvfb.wait_for


class Desktop:
    """The private X server with openbox and trayer (tests/system/xvfb.py), and the
    programs this driver starts on it."""

    def __init__(self, tmp):
        self.processes = []
        self.x = xvfb.Desktop(tray=True).__enter__()
        self.display = self.x.display
        runtime = os.path.join(tmp, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = self.x.env()
        for name in ("DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER"):
            self.env.pop(name, None)
        self.env.update(XDG_CONFIG_HOME=os.path.join(tmp, "config"), XDG_RUNTIME_DIR=runtime,
                        QT_QPA_PLATFORM="xcb", HOME=tmp)
        # Sanitizer builds: leaks inside system libraries are not ours (see lsan.supp).
        lsan = self.env.get("LSAN_OPTIONS", "")
        self.env["LSAN_OPTIONS"] = (lsan + ":" if lsan else "") + \
            "suppressions=" + os.path.join(HERE, "lsan.supp")

    def start(self, argv, stderr=subprocess.DEVNULL, **kwargs):
        proc = subprocess.Popen(argv, env=self.env, stdout=subprocess.DEVNULL,
                                stderr=stderr, **kwargs)
        self.processes.append(proc)
        return proc

    def run(self, argv, check=False):
        proc = subprocess.run(argv, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True, timeout=20)
        if check and proc.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(argv), proc.stderr.strip()))
        return proc.stdout

    def search(self, *args):
        return self.run(["xdotool", "search"] + list(args)).split()

    def title(self, window):
        return self.run(["xdotool", "getwindowname", window]).strip()

    def click(self, window, x, y, button=1):
        self.run(["xdotool", "mousemove", "--window", window, str(x), str(y)], check=True)
        time.sleep(0.05)
        self.run(["xdotool", "click", str(button)], check=True)
        time.sleep(0.15)

    def close_window(self, window):
        """Asks the window manager to close the window (_NET_CLOSE_WINDOW), as its close
        button does; the window manager then sends WM_DELETE_WINDOW to the program."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                        ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

        dpy = x11.XOpenDisplay(self.display.encode())
        if not dpy:
            raise Failure("cannot open " + self.display)
        event = ClientMessage()
        event.type = 33  # ClientMessage
        event.send_event = 1
        event.window = int(window)
        event.message_type = x11.XInternAtom(dpy, b"_NET_CLOSE_WINDOW", 0)
        event.format = 32
        event.data[0] = 0
        event.data[1] = 2  # source: a pager or other direct user action
        mask = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
        x11.XSendEvent(dpy, x11.XDefaultRootWindow(dpy), 0, mask, ctypes.byref(event))
        x11.XFlush(dpy)
        x11.XCloseDisplay(dpy)

    def screenshot(self, path):
        self.run(["import", "-window", "root", path], check=True)

    def stop(self):
        for proc in reversed(self.processes):
            xvfb.stop(proc)
        self.x.__exit__(None, None, None)


def events_test(desktop, gvrun, tmp):
    script = os.path.join(tmp, "dialog_desktop.gvc")
    shutil.copy(os.path.join(HERE, "dialog_desktop.gvc"), script)
    errors = open(os.path.join(tmp, "gvrun.err"), "w+")
    proc = desktop.start([gvrun, script], cwd=tmp, stderr=errors)
    try:
        window = wait_for("the dialog", lambda: desktop.search("--name", "^ready$"))[0]
        time.sleep(0.3)
        geometry = desktop.run(["xwininfo", "-id", window])
        if "Width: 360" not in geometry or "Height: 200" not in geometry:
            raise Failure("the client area is not 360 x 200:\n" + geometry)
        extents = desktop.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"])
        print("frame extents (left, right, top, bottom):", extents.split("=")[-1].strip())

        def title_is(expected):
            wait_for("the title %r" % expected, lambda: desktop.title(window) == expected, timeout=5)

        desktop.click(window, 60, 20)  # into the edit box
        desktop.run(["xdotool", "type", "--delay", "30", "hello desktop"], check=True)
        desktop.click(window, 50, 63)  # OK
        title_is("ready OKBUTTON [hello desktop]")
        desktop.click(window, 140, 63)  # Other
        title_is("ready OKBUTTON OTHERBUTTON [hello desktop]")
        desktop.click(window, 20, 99)  # the check box
        title_is("ready OKBUTTON OTHERBUTTON C1CLICK [hello desktop]")
        # Enter in the edit box presses the default button.
        desktop.click(window, 60, 20)
        desktop.run(["xdotool", "key", "Return"], check=True)
        title_is("ready OKBUTTON OTHERBUTTON C1CLICK OKBUTTON [hello desktop]")
        log = "ready OKBUTTON OTHERBUTTON C1CLICK OKBUTTON"

        # The tray icon lives inside trayer: a left click raises TRAYICON, a right click
        # raises nothing.
        # (Qt's icon window carries the program's class, gvrun, inside trayer's panel.)
        icons = []
        for tray in desktop.search("--class", "trayer"):
            tree = desktop.run(["xwininfo", "-tree", "-id", tray])
            icons += [line.split()[0] for line in tree.splitlines() if '("gvrun"' in line]
        if not icons:
            raise Failure("no tray icon was embedded in the system tray")
        desktop.click(icons[0], 5, 5, button=3)
        desktop.click(icons[0], 5, 5, button=1)
        log += " TRAYICON"
        title_is(log + " [hello desktop]")

        desktop.close_window(window)
        log += " CLOSE"
        title_is(log + " [hello desktop]")
        # Refused while the run goes on: the dialog is still on the screen.
        if window not in desktop.search("--onlyvisible", "--name", "CLOSE"):
            raise Failure("the dialog went away on the close request")
        status = proc.wait(timeout=15)
        if status != 0:
            errors.seek(0)
            raise Failure("gvrun ended with status %d:\n%s" % (status, errors.read()[-4000:]))
        print("events seen by the script:", log)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        errors.close()


SHOWCASE = r"""DIALOG CREATE,Every element,40,40,420,330,-
  STYLE(Big;Arial;12;B;YELLOW;DKBLUE),-
  STYLE(Note;Times New Roman;10;IC;SILVER;DKRED),-
  TEXT(T1;10;10;;;Name:),-
  EDIT(E1;8;70;160;;typed text;EXIT),-
  EDIT(Pw;34;70;160;;secret;PASSWORD),-
  BUTTON(OK;8;250;70;24;OK),-
  BUTTON(Cancel;38;250;70;24;Cancel;Big),-
  CHECK(C1;64;10;160;;Remember me;1),-
  CHECK(C2;84;10;160;;Greyed;2),-
  PROGRESS(P1;110;10;200;16;60),-
  LIST(L1;134;10;120;90;SORTED;CLICK),-
  RADIO(R1;134;140;110;;Size;Small|Medium|Large;Medium;CLICK),-
  COMBO(Co1;70;250;150;;choose;CLICK),-
  COMBO(Co2;100;250;150;;;LIST),-
  BITMAP(Pic;134;260;;;picture.png;HAND),-
  TEXT(T2;230;260;140;40;A styled label that wraps over two lines;Note),-
  TASKICON(Tray;;Showcase),-
  POPUP(Open|Save|-|Quit),-
  STATUS(Stat;Ready)
DIALOG SET,L1,pear
DIALOG SET,L1,apple
DIALOG SET,L1,cherry
DIALOG TITLE,Every element
WAIT 20
"""


def pixel(desktop, path, x, y):
    """The (red, green, blue) of one pixel of a picture file."""
    text = desktop.run(["convert", path, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"])
    values = text.splitlines()[-1].split("(")[1].split(")")[0].split(",")
    return tuple(int(float(v)) for v in values[:3])


def screenshot_test(desktop, gvrun, tmp, path):
    script = os.path.join(tmp, "showcase.gvc")
    with open(script, "w") as f:
        f.write(SHOWCASE)
    desktop.run(["convert", "-size", "64x48", "gradient:blue-yellow", os.path.join(tmp, "picture.png")],
                check=True)
    proc = desktop.start([gvrun, script], cwd=tmp)
    try:
        window = wait_for("the showcase dialog", lambda: desktop.search("--name", "^Every element$"))[0]
        time.sleep(1.0)
        desktop.screenshot(path)
        print("screenshot:", path)
        geometry = desktop.run(["xwininfo", "-id", window])
        if "Width: 420" not in geometry or "Height: 330" not in geometry:
            raise Failure("the showcase's client area is not 420 x 330")
        origin = [int(line.split(":")[1]) for line in geometry.splitlines()
                  if line.strip().startswith(("Absolute upper-left X", "Absolute upper-left Y"))]
        # The picture is a gradient from blue (top) to yellow (bottom) at client 260, 134.
        top = pixel(desktop, path, origin[0] + 260 + 30, origin[1] + 134 + 2)
        bottom = pixel(desktop, path, origin[0] + 260 + 30, origin[1] + 134 + 45)
        if not (top[2] > 200 and top[0] < 60 and bottom[0] > 200 and bottom[2] < 60):
            raise Failure("the picture is not where its element put it: %s / %s" % (top, bottom))
    finally:
        proc.kill()
        proc.wait()


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    gvrun = os.path.abspath(sys.argv[1])
    shot = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "desktop_dialog.png")
    if shutil.which("Xvfb") is None:
        print("SKIP: Xvfb is not installed")
        return SKIP
    for tool in ("openbox", "trayer", "xdotool", "xprop", "xwininfo", "import", "convert"):
        if shutil.which(tool) is None:
            print("FAIL: %s is missing (scripts/install-deps.sh installs it)" % tool)
            return 1
    tmp = tempfile.mkdtemp(prefix="gvdesktop-")
    desktop = None
    try:
        desktop = Desktop(tmp)
        events_test(desktop, gvrun, tmp)
        screenshot_test(desktop, gvrun, tmp, shot)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        if desktop is not None:
            desktop.stop()
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
