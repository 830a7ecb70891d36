#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""WINDOW and the window functions against other programs' real windows, under Xvfb with
openbox and a German keymap (so that AltGr has characters), read back with xprop,
xwininfo, xdotool, xkbcomp and the programs themselves: xev reports exactly which key and
button events arrive, and test_window --edit prints what was typed into its line edit
when it is closed.

Usage: window_automation_test.py --gvrun PATH/TO/gvrun --window PATH/TO/test_window

Scripts run through gvrun --console: Qt offscreen, but DISPLAY names the private server,
which is all window automation needs. Exit status 77 (skipped) when a tool is missing.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xvfb  # noqa: E402
from checks import Checks  # noqa: E402

CHECKS = Checks()
check, equal = CHECKS.check, CHECKS.equal


class Session:
    def __init__(self, gvrun, desktop, folder):
        self.gvrun, self.desktop, self.folder = gvrun, desktop, folder
        self.env = desktop.env(folder)
        # Sanitizer builds: leaks inside system libraries are not ours (see lsan.supp).
        lsan = self.env.get("LSAN_OPTIONS", "")
        self.env["LSAN_OPTIONS"] = (lsan + ":" if lsan else "") + "suppressions=" + os.path.join(
            os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "desktop", "lsan.supp")

    def tool(self, *args):
        return subprocess.run(args, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=10).stdout.decode()

    def script(self, text, status=0):
        """Runs the script text; its standard output lines."""
        path = os.path.join(self.folder, "case.gvc")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        proc = subprocess.run([self.gvrun, "--console", path], env=self.env, cwd=self.folder,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        check(proc.returncode == status, "script ran: %r %r" % (proc.returncode, proc.stderr.decode()))
        return proc.stdout.decode().splitlines()

    def start(self, args, out=None):
        return subprocess.Popen(args, env=self.env, stdout=out or subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def wait_for(self, title, proc):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and proc.poll() is None:
            for wid in self.tool("xdotool", "search", "--name", "^%s$" % re.escape(title)).split():
                if "IsViewable" in self.tool("xwininfo", "-id", wid):
                    return int(wid)
            time.sleep(0.05)
        raise RuntimeError("no window %s (the program's exit status: %r; windows titled so: %r)" % (
            title, proc.poll(), self.tool("xdotool", "search", "--name", title)))

    def frame(self, wid):
        """The frame as xwininfo and _NET_FRAME_EXTENTS give it: left, top, width, height."""
        info = self.tool("xwininfo", "-id", str(wid))
        x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
        y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        w = int(re.search(r"Width: (\d+)", info).group(1))
        h = int(re.search(r"Height: (\d+)", info).group(1))
        ext = re.search(r"= (\d+), (\d+), (\d+), (\d+)", self.tool("xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"))
        left, right, top, bottom = (int(v) for v in ext.groups())
        return (x - left, y - top, w + left + right, h + top + bottom)

    def prop(self, wid, name):
        return self.tool("xprop", "-id", str(wid), name)


def xev_events(path):
    """(event, keysym name or button, text or root position) of each key or button event."""
    events = []
    with open(path, errors="replace") as f:
        blocks = f.read().split("\n\n")
    for block in blocks:
        kind = re.match(r"\s*(KeyPress|KeyRelease|ButtonPress|ButtonRelease) event", block)
        if not kind:
            continue
        if kind.group(1).startswith("Key"):
            sym = re.search(r"keysym 0x[0-9a-f]+, (\w+)\)", block)
            events.append((kind.group(1), sym.group(1) if sym else "?"))
        else:
            where = re.search(r"root:\((-?\d+),(-?\d+)\).*?button (\d+)", block, re.S)
            events.append((kind.group(1), int(where.group(3)), (int(where.group(1)), int(where.group(2)))))
    return events


def stroke(*names):
    out = []
    for name in names:
        out += [("KeyPress", name), ("KeyRelease", name)]
    return out


def around(modifier, inner):
    return [("KeyPress", modifier)] + inner + [("KeyRelease", modifier)]


def check_message_window(s):
    """Finding, reading, moving and the show states, on xmessage."""
    msg = s.start(["xmessage", "-name", "gvmsg", "-title", "gv-message", "-geometry", "+300+200",
                   "a message"])
    try:
        wid = s.wait_for("gv-message", msg)
        ref = "%%%d" % wid
        out = s.script("%W = @WINEXISTS(GV-Message)\n"
                       "INFO %W|@WINEXISTS(#gvmsg)|@WINEXISTS(#XMESSAGE)|@WINEXISTS(%W)\n"
                       "INFO [@WINEXISTS(gv-messag)][@WINEXISTS(#nosuchclass)][@WINEXISTS(@CHR(37)999999999)]\n"
                       "INFO @WINTEXT(%W)|@WINCLASS(%W)\n"
                       "INFO @WINPOS(%W,LTWHS) @OK()\n"
                       "INFO [@WINPOS(no such window,L)][@OK()]\n")
        equal(out[0], "|".join([ref] * 4), "found by title (any case), instance, class and handle")
        equal(out[1], "[][][]", "near titles, unknown classes and dead handles find nothing")
        equal(out[2], "gv-message|Xmessage", "@WINTEXT and @WINCLASS")
        equal(out[3], "%d|%d|%d|%d|1 1" % s.frame(wid), "@WINPOS reads the frame")
        equal(out[4], "[][]", "@WINPOS of no window is empty with a false status flag")
        equal(s.script("%A = @WINPOS(@WINEXISTS(gv-message),LQ)\nINFO not reached\n", status=13), [],
              "@WINPOS with a letter outside LTWHS is error 13")

        # The child search: a subwindow given a name by a tool nobody here wrote.
        children = s.tool("xwininfo", "-children", "-id", str(wid)).split("Parent window id:")[1].split("\n", 1)[1]
        child = int(re.search(r"(0x[0-9a-f]+) ", children).group(1), 16)
        s.tool("xdotool", "set_window", "--name", "Document1", str(child))
        out = s.script("INFO [@WINEXISTS(gv-message,Document1)][@WINEXISTS(gv-message,document1)]\n")
        equal(out[0], "[%%%d][]" % child, "@WINEXISTS with a child title (case counts)")

        # POSITION is top, left, width, height; what @WINPOS reads can be written back.
        out = s.script("WINDOW POSITION,gv-message,120,80,400,300\n"
                       "INFO @WINPOS(gv-message,LTWH) @OK()\n"
                       "WINDOW POSITION,gv-message,-1,-1,350,\n"
                       "INFO @WINPOS(gv-message,LTWH)\n"
                       "WINDOW POSITION,gv-message,x,200,0,-5\n"
                       "INFO @WINPOS(gv-message,LTWH)\n"
                       "WINDOW POSITION,gv-message,@WINPOS(gv-message,T),@WINPOS(gv-message,L),"
                       "@WINPOS(gv-message,W),@WINPOS(gv-message,H)\n"
                       "INFO @WINPOS(gv-message,LTWH)\n"
                       "WINDOW POSITION,nowhere,1,1,1,1\n"
                       "INFO [@OK()]\n")
        equal(out, ["80|120|400|300 1", "80|120|350|300", "200|120|350|300", "200|120|350|300", "[]"],
              "POSITION and its keep-current rules")
        equal(s.frame(wid), (200, 120, 350, 300), "the frame xwininfo shows after POSITION")

        out = s.script("WINDOW MAXIMIZE,#gvmsg\nINFO @WINPOS(#gvmsg,SLTWH) @OK()\n")
        equal(out, ["3|%d|%d|%d|%d 1" % s.frame(wid)], "MAXIMIZE")
        left, top, width, height = s.frame(wid)
        check(left <= 0 and top <= 0 and left + width >= 1024 and top + height >= 768,
              "the maximised frame covers the screen: %r" % ((left, top, width, height),))
        net = s.prop(wid, "_NET_WM_STATE")
        check("MAXIMIZED_VERT" in net and "MAXIMIZED_HORZ" in net, "xprop shows the maximised state: " + net)

        out = s.script("WINDOW ICONIZE,#gvmsg\nINFO @WINPOS(#gvmsg,S)\n")
        equal(out, ["2"], "ICONIZE")
        check("Iconic" in s.prop(wid, "WM_STATE"), "xprop shows WM_STATE Iconic")

        out = s.script("WINDOW NORMAL,#gvmsg\nINFO @WINPOS(#gvmsg,S) @WINPOS(#gvmsg,LTWH)\n")
        equal(out, ["1 200|120|350|300"], "NORMAL restores the size and place from before MAXIMIZE")
        check("MAXIMIZED" not in s.prop(wid, "_NET_WM_STATE") and "Normal" in s.prop(wid, "WM_STATE"),
              "xprop shows a normal window")

        out = s.script("WINDOW ONTOP,gv-message\nWINDOW ACTIVATE,gv-message\n"
                       "INFO @OK() @WINACTIVE(I)|@WINACTIVE()|@WINACTIVE(CIN)|@WINACTIVE(NZ)\n")
        equal(out, ["1 %d|gv-message|Xmessage|%d|gv-message|gv-message|gv-message" % (wid, wid)],
              "ACTIVATE and @WINACTIVE")
        check("ABOVE" in s.prop(wid, "_NET_WM_STATE"), "xprop shows ONTOP as _NET_WM_STATE_ABOVE")
        check(("0x%x" % wid) in s.tool("xprop", "-root", "_NET_ACTIVE_WINDOW"), "the manager's active window")

        # A point on the title bar names the client; one inside it the client or a subwindow.
        left, top, width, height = s.frame(wid)
        out = s.script("INFO @WINATPOINT(%d,%d) @WINATPOINT(%d,%d)\n" %
                       (left + width // 2, top + 3, left + width // 2, top + height // 2))
        title_bar, inside = out[0].split()
        equal(title_bar, ref, "@WINATPOINT on the title bar")
        inside_id = int(inside[1:])
        check(inside_id == wid or ("0x%x" % inside_id) in s.tool("xwininfo", "-tree", "-id", str(wid)),
              "@WINATPOINT inside the window names it or one of its subwindows: " + inside)

        out = s.script("WINDOW HIDE,gv-message\nINFO @OK() [@WINEXISTS(gv-message)]\n")
        equal(out, ["1 [%s]" % ref], "a hidden window is still found by its title")
        check("IsUnMapped" in s.tool("xwininfo", "-id", str(wid)), "HIDE unmaps the window")
        check(str(wid) not in s.tool("xprop", "-root", "_NET_CLIENT_LIST").replace("0x%x" % wid, str(wid)),
              "HIDE withdraws the window from the manager")
        out = s.script("WINDOW NORMAL,gv-message\nINFO @WINPOS(gv-message,S)\n")
        equal(out, ["1"], "NORMAL shows a hidden window again")
        check("IsViewable" in s.tool("xwininfo", "-id", str(wid)), "the window is mapped again")

        out = s.script("WINDOW SETTEXT,gv-message,Grüße aus gv\nINFO [@WINEXISTS(GRÜSSE aus GV)]"
                       "[@WINEXISTS(GRÜßE AUS GV)] @WINTEXT(@WINEXISTS(grüße aus gv))\n")
        equal(out, ["[][%s] Grüße aus gv" % ref], "SETTEXT, found again without regard to case")
        check('"Grüße aus gv"' in s.prop(wid, "_NET_WM_NAME"), "xprop shows _NET_WM_NAME")
        wm_name = subprocess.run(["xprop", "-id", str(wid), "WM_NAME"], env=dict(s.env, LC_ALL="C.UTF-8"),
                                 stdout=subprocess.PIPE).stdout.decode("utf-8", "replace")
        check("Grüße aus gv" in wm_name, "xprop shows WM_NAME: " + wm_name)
    finally:
        msg.kill()
        msg.wait()


def check_keys_and_clicks(s):
    """SEND, CLICK and RCLICK, as xev sees them."""
    log = os.path.join(s.folder, "xev.txt")
    with open(log, "w") as out:
        xev = s.start(["xev", "-event", "keyboard", "-event", "button", "-geometry", "300x200+100+100"], out)
    try:
        s.wait_for("Event Tester", xev)
        # 228..249 are key codes; the characters not on the German keymap here are ő and ☺.
        out = s.script("WINDOW SEND,Event Tester,aA1!@SHIFT(bC)@CHR(64)€ő☺ő@CTRL(x)@ALT(f)"
                       "@KEY(F1)@KEY(F12)@KEY(HOME)@KEY(DEL)@CHR(13)@CHR(9)@CHR(8)@CHR(27)\n"
                       "INFO @OK()\n"
                       "WINDOW CLICK,Event Tester,20,30\n"
                       "WINDOW RCLICK,Event Tester,45,55\n"
                       "INFO @WINPOS(Event Tester,LT)\n"
                       "WINDOW SEND,nobody,abc\nINFO [@OK()]\n")
        time.sleep(0.2)
        equal(out[0], "1", "SEND finds the window")
        equal(out[2], "[]", "SEND to no window: false status flag")
        events = xev_events(log)
        keys = [e for e in events if e[0].startswith("Key")]
        expected = (stroke("a") + around("Shift_L", stroke("A")) + stroke("1") + around("Shift_L", stroke("exclam"))
                    + around("Shift_L", stroke("B", "C"))
                    + around("ISO_Level3_Shift", stroke("at")) + around("ISO_Level3_Shift", stroke("EuroSign"))
                    + stroke("U0151", "U263A", "U0151")
                    + around("Control_L", stroke("x")) + around("Alt_L", stroke("f"))
                    + stroke("F1", "F12", "Home", "Delete", "Return", "Tab", "BackSpace", "Escape"))
        equal(keys, expected, "the key events xev received, in order")
        left, top = (int(v) for v in out[1].split("|"))
        buttons = [e for e in events if e[0].startswith("Button")]
        equal(buttons, [("ButtonPress", 1, (left + 20, top + 30)), ("ButtonRelease", 1, (left + 20, top + 30)),
                        ("ButtonPress", 3, (left + 45, top + 55)), ("ButtonRelease", 3, (left + 45, top + 55))],
              "CLICK and RCLICK at window-relative points")
        keymap = s.tool("xkbcomp", s.env["DISPLAY"], "-")
        check("U0151" not in keymap and "U263A" not in keymap and "0x1000151" not in keymap,
              "the spare keycodes got their empty mapping back")

        s.tool("xdotool", "mousemove", "321", "234")
        out = s.script("INFO @MOUSEPOS()|@MOUSEPOS(Y)|@MOUSEPOS(YX)|@MOUSEPOS(xqy)\n")
        equal(out, ["321|234|234|234|321|321|234"], "@MOUSEPOS after xdotool mousemove")
    finally:
        xev.kill()
        xev.wait()


def check_text_field(s, window):
    """Typing into another program's line edit, read back when CLOSE closes it."""
    out_path = os.path.join(s.folder, "edit.txt")
    with open(out_path, "w") as out:
        edit = s.start([window, "--edit", "gv-edit"], out)
    try:
        s.wait_for("gv-edit", edit)
        out = s.script("OPTION SKDELAY,0\n"
                       "WINDOW SEND,gv-edit,Hello@KEY(LEFT)@KEY(LEFT)@SHIFT(x)@KEY(END) W@CHR(64)rld! {€} ő€ő\n"
                       "WINDOW CLOSE,gv-edit\nINFO @OK() [@WINEXISTS(gv-edit)]\n")
        equal(out, ["1 []"], "CLOSE closes the window")
        edit.wait(10)
        equal(open(out_path, encoding="utf-8").read(), "HelXlo W@rld! {€} ő€ő\n",
              "what the other program's line edit received")
        equal(edit.returncode, 0, "CLOSE ended the program through WM_DELETE_WINDOW")
    finally:
        if edit.poll() is None:
            edit.kill()
            edit.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gvrun", required=True)
    parser.add_argument("--window", required=True)
    opts = parser.parse_args()
    tool = xvfb.missing("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "xev", "xmessage", "setxkbmap",
                        "xkbcomp")
    if tool:
        print("SKIP: %s is not installed" % tool)
        return 77
    folder = tempfile.mkdtemp(prefix="gvauto-")
    os.mkdir(os.path.join(folder, "config"))
    # Openbox animates iconifying and restoring; on a machine busy with sanitizer builds the
    # animation can outlast the half second a change waits, so the checks of where a
    # restored window is would depend on the load. Everything else is openbox's default.
    rc = os.path.join(folder, "rc.xml")
    with open(rc, "w") as f:
        f.write('<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc">'
                '<theme><animateIconify>no</animateIconify></theme></openbox_config>\n')
    try:
        with xvfb.Desktop(window_manager=True, window_manager_config=rc) as desktop:
            s = Session(os.path.abspath(opts.gvrun), desktop, folder)
            s.tool("setxkbmap", "-layout", "de")
            check_message_window(s)
            check_keys_and_clicks(s)
            check_text_field(s, os.path.abspath(opts.window))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return CHECKS.finish("window automation checks")


if __name__ == "__main__":
    sys.exit(main())
