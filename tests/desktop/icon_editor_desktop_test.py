#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs gvicon on a private X server (Xvfb + openbox): a bitmap that xclip holds on the
clipboard as image/png is pasted with Ctrl+V, saved through the file dialog (typing the
name, as a user does), and the saved icon is read back with ImageMagick's convert. The
screen is saved while the pasted bitmap is being positioned (icon_editor.png, or the path
given), for a person to look at. F1 opens the help window at the editor's page (its
screen is icon_editor_help.png beside the first). Then the window manager closes the
editor, which ends the program.

usage: icon_editor_desktop_test.py GVICON [SCREENSHOT]
Exit status 0 passed, 1 failed, 77 skipped (a tool is not installed).
"""
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "system"))
from checks import Checks  # noqa: E402
import xvfb  # noqa: E402
from xvfb import Desktop, missing  # noqa: E402

SKIP = 77
WHITE, BLACK, YELLOW, RED, BLUE = (255, 255, 255), (0, 0, 0), (255, 255, 0), (255, 0, 0), (0, 0, 255)


def picture(x, y):
    """A 40 x 36 picture: a yellow face with a black rim, eyes and a red mouth on white,
    blue stripes beyond column 32 (outside the icon's frame when pasted at 0, 0)."""
    if x >= 32:
        return BLUE if y % 2 == 0 else WHITE
    d = (x - 15.5) ** 2 + (y - 15.5) ** 2
    if d > 14.5 ** 2:
        return WHITE
    if d > 13 ** 2:
        return BLACK
    if (x in (10, 11, 20, 21)) and y in (10, 11, 12):
        return BLACK
    if 9 <= x <= 22 and abs(y - (22 - (x - 15.5) ** 2 / 14)) < 0.8:
        return RED
    return YELLOW


def write_png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def wait_for(what, probe, timeout=15.0):
    return xvfb.wait_for(what, probe, timeout)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    gvicon = os.path.abspath(sys.argv[1])
    shot = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "icon_editor.png")
    tool = missing("Xvfb", "openbox", "xdotool", "xclip", "xprop", "import", "convert")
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

        png = os.path.join(tmp, "face.png")
        write_png(png, 40, 36, picture)
        clip = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        editor = subprocess.Popen([gvicon], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            window = wait_for("the editor window", lambda: run(
                ["xdotool", "search", "--name", "^Icon Editor - "]).stdout.split())[0]
            checks.equal(run(["xdotool", "getwindowname", window]).stdout.strip(),
                         "Icon Editor - (Untitled)", "caption of a new editor")
            run(["xdotool", "windowactivate", "--sync", window])
            time.sleep(0.3)
            run(["xdotool", "key", "--clearmodifiers", "ctrl+v"])
            time.sleep(2.6)  # the preview is rebuilt on the editor's two-second timer
            desktop_shot = run(["import", "-window", "root", shot])
            checks.equal(desktop_shot.returncode, 0, "screenshot taken")

            # Save: the picture has no name after the import, so the save dialog opens.
            target = os.path.join(tmp, "face.ico")
            run(["xdotool", "key", "--clearmodifiers", "ctrl+s"])
            dialog = wait_for("the save dialog", lambda: run(
                ["xdotool", "search", "--name", "^Save Icon As"]).stdout.split())[0]
            run(["xdotool", "windowactivate", "--sync", dialog])
            time.sleep(0.3)
            run(["xdotool", "type", "--delay", "20", target[:-4]])  # the extension is added
            run(["xdotool", "key", "Return"])
            wait_for("the saved icon", lambda: os.path.exists(target) and os.path.getsize(target) == 766)
            checks.equal(os.path.getsize(target), 766, "size of the saved icon")
            checks.equal(run(["xdotool", "getwindowname", window]).stdout.strip(),
                         "Icon Editor - " + target, "caption after saving")

            # The saved icon holds the pasted bitmap's top-left 32 x 32 pixels.
            converted = subprocess.run(["convert", target, "-depth", "8", "rgba:-"], env=env,
                                       stdout=subprocess.PIPE, timeout=30)
            pixels = converted.stdout
            checks.equal(converted.returncode, 0, "convert reads the icon")
            checks.equal(len(pixels), 32 * 32 * 4, "bytes of the converted icon")
            wrong = [(x, y) for y in range(32) for x in range(32)
                     if len(pixels) == 4096 and tuple(pixels[(y * 32 + x) * 4:(y * 32 + x) * 4 + 3]) != picture(x, y)]
            checks.equal(wrong[:5], [], "pixels that differ from the pasted bitmap")

            # Help on Icon Editor (F1) opens the help window at the editor's page, in the
            # editor running on its own too.
            run(["xdotool", "windowactivate", "--sync", window])
            time.sleep(0.3)
            run(["xdotool", "key", "--clearmodifiers", "F1"])
            help_window = wait_for("the help window", lambda: run(
                ["xdotool", "search", "--onlyvisible", "--name", "Visual Grovane Help$"]).stdout.split())[0]
            checks.equal(run(["xdotool", "getwindowname", help_window]).stdout.strip(),
                         "Icon Editor - Visual Grovane Help", "caption of the help window")
            time.sleep(1.0)
            help_shot = os.path.join(os.path.dirname(shot), "icon_editor_help.png")
            checks.equal(run(["import", "-window", "root", help_shot]).returncode, 0, "screenshot of the help")

            # The window manager's close ends the unmodified editor without a question,
            # the help window with it.
            run(["xdotool", "windowactivate", "--sync", window])
            run(["xdotool", "key", "--clearmodifiers", "alt+F4"])
            try:
                status = editor.wait(20)
            except subprocess.TimeoutExpired:
                status = None
            checks.equal(status, 0, "exit status of gvicon after closing")
        finally:
            for proc in (editor, clip):
                xvfb.stop(proc)
            err = editor.stderr.read().decode(errors="replace") if editor.stderr else ""
            if "ERROR: LeakSanitizer" in err or "runtime error" in err or "AddressSanitizer" in err:
                checks.check(False, "sanitizer report from gvicon:\n" + err[-4000:])
        return checks.finish("icon editor desktop checks")


if __name__ == "__main__":
    sys.exit(main())
