#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Drives the environment (grovane --no-splash SCRIPT) on a private X server (Xvfb +
openbox) with xdotool keys, as a person would.

A dialog script runs from F9 and answers a click on its button while the environment keeps
answering (F6 opens the debug window during the run); Ctrl+F2 stops it while it waits, and
Continue (Ctrl+F9) waits again, so the next click is its next event. A failing script
raises the "Script Error" window naming the failing line (its report is read with Ctrl+C
and xclip). A traced run pauses at BREAK with the next line highlighted and F8 steps on; the
Run menu's accelerators run a script; a change is saved with Ctrl+S and leaves its backup.
A GOTO typed to a missing label is marked a pause later; F7 (Run > Check Script) lists it
and Return on its row puts the caret on the label's name. Screenshots of the main window with
a coloured script, the debug window, the error window and the marked mistake with its tooltip
are left in the folder given (for a person to look at).

usage: ide_desktop_test.py GROVANE [SCREENSHOT_FOLDER]
Exit status 0 passed, 1 failed, 77 skipped (no Xvfb on this machine).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "system"))
import xvfb  # noqa: E402

SKIP = 77


Failure = xvfb.Failure
wait_for = xvfb.wait_for


class Session:
    """One grovane process on the desktop, with its own settings folder."""

    def __init__(self, desktop, grovane, tmp, script):
        self.desktop = desktop
        self.folder = tempfile.mkdtemp(dir=tmp)
        os.chmod(self.folder, 0o700)
        self.env = desktop.env(self.folder)
        self.env["HOME"] = self.folder
        lsan = self.env.get("LSAN_OPTIONS", "")
        self.env["LSAN_OPTIONS"] = (lsan + ":" if lsan else "") + \
            "suppressions=" + os.path.join(HERE, "lsan.supp")
        self.errors = open(os.path.join(self.folder, "grovane.err"), "w+")
        self.proc = subprocess.Popen([grovane, "--no-splash", script], env=self.env, cwd=tmp,
                                     stdout=subprocess.DEVNULL, stderr=self.errors)
        self.script = script
        self.main = wait_for("the main window", lambda: self.search("^Visual Grovane$"))[0]
        self.editor = wait_for("the script window", lambda: self.search("^" + script + "$"))[0]
        time.sleep(0.4)

    def run(self, argv, check=False):
        proc = subprocess.run(argv, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True, timeout=20)
        if check and proc.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(argv), proc.stderr.strip()))
        return proc.stdout

    def search(self, name):
        return self.run(["xdotool", "search", "--onlyvisible", "--name", name]).split()

    def gone(self, name):
        return not self.search(name)

    def activate(self, window):
        self.run(["xdotool", "windowactivate", "--sync", window])
        time.sleep(0.15)

    def key(self, window, *keys):
        self.activate(window)
        for k in keys:
            self.run(["xdotool", "key", "--clearmodifiers", k], check=True)
            time.sleep(0.15)

    def clipboard(self):
        return self.run(["xclip", "-o", "-selection", "clipboard"])

    def copy_from(self, window):
        """The text Ctrl+C puts on the clipboard in window."""
        # A marker first, so that a copy that did not happen shows; xclip keeps serving it
        # in the background until the environment takes the clipboard over.
        subprocess.run(["sh", "-c", "printf nothing | xclip -i -selection clipboard >/dev/null 2>&1"],
                       env=self.env, timeout=20)
        self.key(window, "ctrl+c")
        time.sleep(0.2)
        return self.clipboard()

    def error_report(self, title="Script Error"):
        window = wait_for("the " + title + " window", lambda: self.search("^" + title + "$"))[0]
        time.sleep(0.3)
        return window, self.copy_from(window)

    def close_report(self, window, title="Script Error"):
        self.key(window, "Return")
        wait_for("the " + title + " window to close", lambda: self.gone("^" + title + "$"))

    def screenshot(self, path):
        self.run(["import", "-window", "root", path], check=True)
        print("screenshot:", path)

    def quit(self):
        if self.proc.poll() is None:
            self.key(self.main, "alt+x")
            try:
                status = self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
                raise Failure("grovane did not end on Alt+X")
            if status != 0:
                self.errors.seek(0)
                raise Failure("grovane ended with status %d:\n%s" % (status, self.errors.read()[-4000:]))
        self.errors.close()

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def write(tmp, name, text):
    path = os.path.join(tmp, name)
    with open(path, "w") as f:
        f.write(text)
    return path


DIALOG_SCRIPT = """DIALOG CREATE,Desk test,300,420,220,90,BUTTON(Go;10;10;80;24;Go)
:Loop
WAIT EVENT
%E = @EVENT()
%N = @SUCC(%N)
DIALOG TITLE,got %E %N
GOTO Loop
"""


def dialog_test(desktop, grovane, tmp, shots):
    s = Session(desktop, grovane, tmp, write(tmp, "dialog.gvc", DIALOG_SCRIPT))
    try:
        s.key(s.editor, "F9")
        dialog = wait_for("the script's dialog", lambda: s.search("^Desk test$"))[0]
        time.sleep(0.3)
        s.run(["xdotool", "mousemove", "--window", dialog, "50", "22"], check=True)
        s.run(["xdotool", "click", "1"], check=True)
        wait_for("the click's event", lambda: s.search("^got GOBUTTON 1$"))
        # The environment keeps answering during the run: F6 opens the debug window.
        s.key(s.main, "F6")
        wait_for("the debug window", lambda: s.search("^Debug Window$"))
        time.sleep(0.3)
        if shots:
            s.screenshot(os.path.join(shots, "ide_debug_window.png"))
        s.key(s.main, "ctrl+F2")
        window, report = s.error_report("Script Paused")
        if "Paused: Stopped by user" not in report:
            raise Failure("Stop gave the report %r" % report)
        s.close_report(window, "Script Paused")
        # Continue waits again: the next click is the script's second event, with no empty
        # event read in between.
        s.key(s.main, "ctrl+F9")
        time.sleep(0.5)
        dialog = wait_for("the script's dialog", lambda: s.search("^got GOBUTTON 1$"))[0]
        s.run(["xdotool", "mousemove", "--window", dialog, "50", "22"], check=True)
        s.run(["xdotool", "click", "1"], check=True)
        wait_for("the click after Continue", lambda: s.search("^got GOBUTTON 2$"))
        s.key(s.main, "ctrl+F2")
        window, report = s.error_report("Script Paused")
        s.close_report(window, "Script Paused")
        print("dialog run: click answered, debug window opened during the run, Stop reported, "
              "Continue gave the dialog back")
        s.quit()
    finally:
        s.kill()


def error_test(desktop, grovane, tmp, shots):
    s = Session(desktop, grovane, tmp, write(tmp, "failing.gvc", "REM one\nREM two\nREM three\n  GOTO nowhere\nREM five\n"))
    try:
        s.key(s.editor, "F9")
        window, report = s.error_report()
        expected = "Line No: 4\nCommand: GOTO nowhere\nLabel: nowhere\nError: Label not found\n"
        if report != expected:
            raise Failure("the error report is %r, expected %r" % (report, expected))
        if shots:
            s.screenshot(os.path.join(shots, "ide_error_window.png"))
        s.close_report(window)
        # The failing line is highlighted (selected) in the editor.
        selected = s.copy_from(s.editor)
        if selected != "  GOTO nowhere":
            raise Failure("the highlighted line is %r" % selected)
        print("failing script: report names line 4, the line is highlighted")
        s.quit()
    finally:
        s.kill()


def trace_test(desktop, grovane, tmp, shots):
    body = "%A = 1\nBREAK\n%B = 2\n%C = 3\nTITLE Run finished\nINFO done\n"
    script = write(tmp, "trace.gvc", body)
    s = Session(desktop, grovane, tmp, script)
    try:
        s.key(s.editor, "shift+F9")
        window, report = s.error_report("Script Paused")
        if not report.startswith("Next line: 3\nCommand: %B = 2\n") or \
                "Paused: Breakpoint reached" not in report:
            raise Failure("BREAK gave %r" % report)
        if shots:
            s.screenshot(os.path.join(shots, "ide_pause_window.png"))
        s.close_report(window, "Script Paused")
        if s.copy_from(s.editor) != "%B = 2":
            raise Failure("the traced run did not stop with the line after BREAK highlighted")
        s.key(s.editor, "F8")
        if s.copy_from(s.editor) != "%C = 3":
            raise Failure("F8 did not move the highlight to the next line")
        # The Run menu by its accelerators: Alt+R, then R runs the rest.
        s.key(s.main, "alt+r", "r")
        box = wait_for("the script's message box", lambda: s.search("^Run finished$"))[0]
        s.key(box, "Return")
        wait_for("the message box to close", lambda: s.gone("^Run finished$"))
        time.sleep(1.2)  # the pause after every message box
        # A change saved with Ctrl+S leaves the previous contents in the backup.
        s.key(s.editor, "ctrl+Home")
        s.run(["xdotool", "type", "--delay", "20", "REM saved"], check=True)
        s.key(s.editor, "Return", "ctrl+s")
        backup = os.path.join(tmp, "trace.~gv")
        wait_for("the backup file", lambda: os.path.exists(backup))
        with open(script) as f:
            saved = f.read()
        with open(backup) as f:
            old = f.read()
        if saved != "REM saved\n" + body or old != body:
            raise Failure("save wrote %r with the backup %r" % (saved, old))
        print("traced run: paused after BREAK, F8 stepped, Alt+R R ran, Ctrl+S saved with backup")
        s.quit()
    finally:
        s.kill()


def keys_test(desktop, grovane, tmp, shots):
    body = "%A = 1\n%B = @SUBSTR(abc,2)\nTITLE Keys\nINFO %B\n"
    script = write(tmp, "keys.gvc", body)
    s = Session(desktop, grovane, tmp, script)
    try:
        # A click in the margin beside line 2 sets a breakpoint there: F9 pauses before it.
        s.activate(s.editor)
        s.run(["xdotool", "mousemove", "--window", s.editor, "12", "22", "click", "1"], check=True)
        time.sleep(0.3)
        s.key(s.editor, "F9")
        window, report = s.error_report("Script Paused")
        if not report.startswith("Next line: 2\nCommand: %B = @SUBSTR(abc,2)\n"):
            raise Failure("the margin breakpoint gave %r" % report)
        s.close_report(window, "Script Paused")
        s.key(s.editor, "F9")  # the breakpoint's line runs: no second pause
        box = wait_for("the script's message box", lambda: s.search("^Keys$"))[0]
        s.key(box, "Return")
        wait_for("the message box to close", lambda: s.gone("^Keys$"))
        time.sleep(1.2)
        # Run to Cursor (F4) with the caret on line 4: the margin breakpoint pauses first,
        # F4 again goes on to the caret's line.
        s.key(s.editor, "ctrl+Home", "Down", "Down", "Down", "F4")
        window, report = s.error_report("Script Paused")
        if not report.startswith("Next line: 2\n"):
            raise Failure("Run to Cursor did not stop at the margin breakpoint first: %r" % report)
        s.close_report(window, "Script Paused")
        s.key(s.editor, "ctrl+Home", "Down", "Down", "Down", "F4")
        window, report = s.error_report("Script Paused")
        if not report.startswith("Next line: 4\nCommand: INFO %B\n"):
            raise Failure("Run to Cursor gave %r" % report)
        s.close_report(window, "Script Paused")
        s.key(s.editor, "F9")
        box = wait_for("the script's message box", lambda: s.search("^Keys$"))[0]
        s.key(box, "Return")
        wait_for("the message box to close", lambda: s.gone("^Keys$"))
        time.sleep(1.2)
        # Alt+F in the script window opens the File menu, over a selection, and types
        # nothing: X in the menu is Exit, which leaves without asking (nothing changed).
        s.key(s.editor, "ctrl+Home", "shift+End", "alt+f")
        time.sleep(0.3)
        if shots:
            s.screenshot(os.path.join(shots, "ide_menu_key.png"))
        s.key(s.main, "Escape")
        s.key(s.editor, "ctrl+End")
        s.run(["xdotool", "type", "--delay", "20", "REM x"], check=True)
        # The save question: Escape and Alt+F4 (the window manager's close) leave it open.
        s.key(s.editor, "alt+x")
        question = wait_for("the save question", lambda: s.search("^Visual Grovane$"))
        question = [w for w in question if w != s.main]
        if not question:
            raise Failure("no save question")
        s.key(question[0], "Escape")
        time.sleep(0.4)
        s.key(question[0], "alt+F4")
        time.sleep(0.4)
        if question[0] not in s.search("^Visual Grovane$") or s.proc.poll() is not None:
            raise Failure("Escape or the close box dismissed the save question")
        if shots:
            s.screenshot(os.path.join(shots, "ide_save_question.png"))
        s.key(question[0], "n")
        s.proc.wait(timeout=10)
        with open(script) as f:
            if f.read() != body:
                raise Failure("the script was changed on disk")
        print("keys: margin breakpoint paused, F4 ran to the caret, Alt+F opened File, "
              "the save question stayed open")
    finally:
        s.kill()


def check_test(desktop, grovane, tmp, shots):
    body = ("REM Greets the user, then ends\n%N = @UPPER(world)\nINFO Hello %N\n\n"
            "INFO never shown\n:finish\nEXIT\n")
    script = write(tmp, "check.gvc", body)
    s = Session(desktop, grovane, tmp, script)
    try:
        s.key(s.editor, "ctrl+Home", "Down", "Down", "Down")
        s.run(["xdotool", "type", "--delay", "20", "GOTO finsh"], check=True)
        time.sleep(1.0)  # the pause, then the check
        # The mouse rests on the underlined label name: its tooltip shows.
        s.run(["xdotool", "mousemove", "--window", s.editor, "130", "44"], check=True)
        time.sleep(0.2)
        s.run(["xdotool", "mousemove", "--window", s.editor, "132", "45"], check=True)
        time.sleep(1.5)
        if shots:
            s.screenshot(os.path.join(shots, "ide_checker.png"))
        s.key(s.editor, "F7")
        window = wait_for("the Check Script window", lambda: s.search("^Check Script$"))[0]
        time.sleep(0.3)
        if shots:
            s.screenshot(os.path.join(shots, "ide_check_window.png"))
        # Return on the first row (the error) goes to the label's name in the editor.
        s.key(window, "Home", "Return")
        time.sleep(0.3)
        s.key(s.editor, "shift+End")
        copied = s.copy_from(s.editor)
        if copied != "finsh":
            raise Failure("Return in Check Script left the caret before %r" % copied)
        print("check: the mistake was listed by F7 and Return went to it")
        s.run(["xdotool", "key", "--clearmodifiers", "ctrl+s"], check=True)
        s.quit()
    finally:
        s.kill()


def screenshot_test(desktop, grovane, tmp, shots):
    example = os.path.join(ROOT, "examples", "unit_converter.gvc")
    script = os.path.join(tmp, "unit_converter.gvc")
    shutil.copy(example, script)
    s = Session(desktop, grovane, tmp, script)
    try:
        s.screenshot(os.path.join(shots, "ide_main_window.png"))
        s.quit()
    finally:
        s.kill()


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    grovane = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    if shutil.which("Xvfb") is None:
        print("SKIP: Xvfb is not installed")
        return SKIP
    tool = xvfb.missing("openbox", "xdotool", "xclip", "xprop", "import")
    if tool:
        print("FAIL: %s is missing (scripts/install-deps.sh installs it)" % tool)
        return 1
    tmp = tempfile.mkdtemp(prefix="gvide-")
    try:
        with xvfb.Desktop(window_manager=True) as desktop:
            dialog_test(desktop, grovane, tmp, shots)
            error_test(desktop, grovane, tmp, shots)
            trace_test(desktop, grovane, tmp, shots)
            keys_test(desktop, grovane, tmp, shots)
            check_test(desktop, grovane, tmp, shots)
            if shots:
                screenshot_test(desktop, grovane, tmp, shots)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
