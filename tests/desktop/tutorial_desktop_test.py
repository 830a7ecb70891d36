#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The tutorial's seven steps followed through the environment on a private desktop (Xvfb +
openbox), with keys and menus as a user does, checking what each step's page says happens:
the scripts of examples/tutorial are opened with File > Open (Ctrl+O, the path typed into the
dialog) and run with Run (F9) or Trace; message boxes are counted by their titles and closed
with OK, the file step 4 writes is read while its first message shows, step 5's Count button
is clicked and its window closed, step 6 pauses at BREAK ("Script Paused", "Breakpoint
reached", the next line named) and goes on with Continue, and step 7 builds the program with Run > Create EXE and runs it.

usage: tutorial_desktop_test.py GROVANE [--with-test RUNTIME_FOLDER]
With --with-test, step 7 also presses Test and starts the built program from a shell, with
RUNTIME_FOLDER (where gvrun is) on PATH as an installed runtime would be.
Exit status 0 passed, 1 failed, 77 skipped (Xvfb is not installed).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(HERE, "..", "system"))
sys.path.insert(0, HERE)
import xvfb  # noqa: E402
from ide_desktop_test import Failure, Session, wait_for  # noqa: E402

SKIP = 77
MAIN_TITLE = "Visual Grovane"


class Tutorial:
    def __init__(self, session, folder):
        self.s = session
        self.folder = folder

    def script(self, name):
        return os.path.join(self.folder, name)

    def open(self, name):
        """File > Open by its key: the dialog, the path typed, Return."""
        path = self.script(name)
        self.s.key(self.s.main, "ctrl+o")
        dialog = wait_for("the Open Script dialog", lambda: self.s.search("^Open Script$"))[0]
        self.s.activate(dialog)
        self.s.run(["xdotool", "type", "--delay", "15", path], check=True)
        self.s.key(dialog, "Return")
        wait_for("the script window on " + name, lambda: self.s.search("^" + path + "$"))
        time.sleep(0.3)

    def close_tip_of_the_day(self):
        """A first start shows the tip of the day (when its program is found); a newcomer
        reads it and closes it."""
        end = time.monotonic() + 6
        while time.monotonic() < end:
            tip = self.s.search("^Tip of the Day$")
            if tip:
                time.sleep(0.5)
                self.s.key(tip[0], "alt+c")
                wait_for("the tip to close", lambda: not self.s.search("^Tip of the Day$"))
                return
            time.sleep(0.2)

    def others(self):
        """The visible windows other than the main window and the script window."""
        return [w for w in self.s.search(".") if w not in (self.s.main, self.s.editor)]

    def title(self, window):
        return self.s.run(["xdotool", "getwindowname", window]).strip()

    def next_box(self, what):
        return wait_for(what, lambda: self.others(), timeout=15)[0]

    def close_boxes(self, titles, on_each=None):
        """Waits for each message box in turn, checks its title and closes it with OK."""
        for index, expected in enumerate(titles):
            box = self.next_box("message box %d (%s)" % (index + 1, expected))
            time.sleep(0.2)
            seen = self.title(box)
            if seen != expected:
                raise Failure("message box %d is titled %r, expected %r" % (index + 1, seen, expected))
            if on_each:
                on_each(index)
            self.s.key(box, "Return")
            wait_for("message box %d to close" % (index + 1), lambda: box not in self.s.search("."))
        time.sleep(1.3)  # every message box is followed by a one-second pause
        if self.others():
            raise Failure("a window is left over: %r" % [self.title(w) for w in self.others()])


def step1(t):
    # INFO, INFO, TITLE, WARN: three boxes; TITLE names the last one.
    t.open("01_first.gvc")
    t.s.key(t.s.editor, "F9")
    t.close_boxes([MAIN_TITLE, MAIN_TITLE, "My first script"])
    print("step 1: three message boxes, the warning titled by TITLE")


def step2(t):
    t.open("02_variables.gvc")
    t.s.key(t.s.editor, "F9")
    t.close_boxes([MAIN_TITLE] * 5)
    print("step 2: five message boxes")


def step3(t):
    t.open("03_control_flow.gvc")
    t.s.key(t.s.editor, "F9")
    t.close_boxes([MAIN_TITLE] * 4)
    print("step 3: four message boxes, one for each number")


def step4(t):
    t.open("04_lists_files.gvc")
    fruit = os.path.join(os.path.dirname(t.s.script), "fruit.txt")
    seen = {}

    def read_fruit(index):
        if index == 0:
            with open(fruit) as f:
                seen["fruit"] = f.read()

    t.s.key(t.s.editor, "F9")
    t.close_boxes([MAIN_TITLE] * 5, read_fruit)
    if seen.get("fruit") != "apple\ncherry\npear\n":
        raise Failure("fruit.txt held %r while the first message showed" % seen.get("fruit"))
    if os.path.exists(fruit):
        raise Failure("fruit.txt is still there after the run")
    print("step 4: fruit.txt written sorted, five messages, the file gone again")


def step5(t):
    t.open("05_dialog.gvc")
    t.s.key(t.s.editor, "F9")
    dialog = wait_for("the Counter dialog", lambda: t.s.search("^Counter$"))[0]
    time.sleep(0.4)
    def picture():
        return subprocess.run(["import", "-window", dialog, "rgb:-"], env=t.s.env,
                              stdout=subprocess.PIPE, timeout=20).stdout

    # Each click changes what the dialog shows (its text counts the clicks).
    shown = [picture()]
    for _ in range(3):
        t.s.run(["xdotool", "mousemove", "--window", dialog, "60", "32"], check=True)
        t.s.run(["xdotool", "click", "1"], check=True)
        time.sleep(0.4)
        shown.append(picture())
    if not shown[0] or len(set(shown)) != 4:
        raise Failure("the dialog did not show a new count after each of three clicks")
    if t.s.search("^Counter$") != [dialog] or t.others() != [dialog]:
        raise Failure("clicking Count did not keep the dialog up alone")
    t.s.key(dialog, "alt+F4")
    wait_for("the dialog to close", lambda: not t.s.search("^Counter$"))
    time.sleep(1.0)
    if t.others():
        raise Failure("closing the dialog left %r" % [t.title(w) for w in t.others()])
    print("step 5: the Counter dialog answered three clicks and closing it ended the run")


def step6(t):
    t.open("06_debugging.gvc")
    t.s.key(t.s.editor, "shift+F9")  # Run > Trace
    # The page: the "Script Paused" window says "Breakpoint reached" and shows the line that
    # runs next, the END after the BREAK (line 9).
    window, report = t.s.error_report("Script Paused")
    if "Paused: Breakpoint reached" not in report or \
            not report.startswith("Next line: 9\nCommand: END\n"):
        raise Failure("BREAK gave the report %r" % report)
    t.s.close_report(window, "Script Paused")
    # Continue (F9) goes on; the last line's box tells the sum.
    t.s.key(t.s.editor, "F9")
    t.close_boxes([MAIN_TITLE])
    print("step 6: Trace paused at BREAK with Breakpoint reached; Continue finished the run")


def step7(t, with_test):
    t.open("07_program.gvc")
    program = t.script("07_program")
    t.s.key(t.s.main, "alt+r", "x")  # Run > Create EXE
    dialog = wait_for("the Create EXE dialog", lambda: t.s.search("^Create EXE$"))[0]
    time.sleep(0.3)
    # Create, keeping the name the environment suggests (the button's place in the dialog).
    t.s.activate(dialog)
    t.s.run(["xdotool", "mousemove", "--window", dialog, "50", "149", "click", "1"], check=True)
    wait_for("the built program", lambda: os.path.isfile(program) and os.access(program, os.X_OK))
    if with_test:
        # Test runs the program without parameters: it warns with its usage, titled Greeter.
        t.s.run(["xdotool", "mousemove", "--window", dialog, "142", "149", "click", "1"], check=True)
        box = wait_for("the program's warning", lambda: t.s.search("^Greeter$"))[0]
        t.s.key(box, "Return")
    t.s.key(dialog, "Escape")
    wait_for("the Create EXE dialog to close", lambda: not t.s.search("^Create EXE$"))
    if with_test:
        # Started from a shell with a parameter, it greets in a box titled Greeter.
        # The runtime on PATH, as an installed one is.
        env = dict(t.s.env, PATH=with_test + os.pathsep + t.s.env.get("PATH", ""))
        run = subprocess.Popen([program, "Ann Lee"], cwd=t.folder, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            box = wait_for("the program's greeting", lambda: t.s.search("^Greeter$"))[0]
            t.s.key(box, "Return")
            if run.wait(20) != 0:
                raise Failure("the built program ended with status %d" % run.returncode)
        finally:
            if run.poll() is None:
                run.kill()
                run.wait()
    print("step 7: Run > Create EXE built %s%s" % (
        os.path.basename(program), " and Test ran it" if with_test else " (Test not run)"))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    grovane = os.path.abspath(sys.argv[1])
    with_test = None
    if "--with-test" in sys.argv[2:]:
        where = sys.argv.index("--with-test") + 1
        if where >= len(sys.argv):
            print(__doc__)
            return 2
        with_test = os.path.abspath(sys.argv[where])
    if shutil.which("Xvfb") is None:
        print("SKIP: Xvfb is not installed")
        return SKIP
    tool = xvfb.missing("openbox", "xdotool", "xclip", "xprop", "import")
    if tool:
        print("FAIL: %s is missing (scripts/install-deps.sh installs it)" % tool)
        return 1
    tmp = tempfile.mkdtemp(prefix="gvtutorial-")
    try:
        folder = os.path.join(tmp, "tutorial")
        shutil.copytree(os.path.join(ROOT, "examples", "tutorial"), folder)
        with xvfb.Desktop(window_manager=True) as desktop:
            session = Session(desktop, grovane, folder, os.path.join(folder, "01_first.gvc"))
            try:
                t = Tutorial(session, folder)
                t.close_tip_of_the_day()
                for step in (step1, step2, step3, step4, step5, step6):
                    step(t)
                step7(t, with_test)
                session.quit()
            finally:
                session.kill()
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
