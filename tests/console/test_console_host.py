#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Guards runtime/main.cpp and runtime/console_host.cpp: the parts of the console host's
contract that a script cannot show itself (usage, unreadable files, Ctrl+C, parameters
passed from a real command line)."""
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

GVRUN = None


def run(args, env=None, **kw):
    env = dict(env or os.environ, LC_ALL="C.UTF-8")
    return subprocess.run([GVRUN] + args, capture_output=True, text=True, timeout=20, env=env, **kw)


class ConsoleHost(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def script(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def test_wrong_usage_exits_64(self):
        for args in ([], ["--console"], ["--no-such-option", "x.gvc"]):
            with self.subTest(args=args):
                result = run(args)
                self.assertEqual(result.returncode, 64)
                self.assertIn("usage: gvrun", result.stderr)

    def test_unreadable_file_exits_66_with_one_line(self):
        for path in (os.path.join(self.dir.name, "missing.gvc"), self.dir.name):
            with self.subTest(path=path):
                result = run(["--console", path])
                self.assertEqual(result.returncode, 66)
                self.assertEqual(len(result.stderr.splitlines()), 1)
                self.assertIn(path, result.stderr)
                self.assertEqual(result.stdout, "")

    def test_parameters_and_file_name(self):
        path = self.script("params.gvc", "INFO [%0]\nINFO [%1][%2][%3]\nSHIFT\nINFO [%1][%2]\n")
        result = run(["--console", path, "one", "two words", "x;$(y)|z"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(),
                         ["[%s]" % path, "[one][two words][x;$(y)|z]", "[two words][x;$(y)|z]"])

    def test_interrupt_stops_with_error_31_and_status_130(self):
        path = self.script("loop.gvc", "INFO started\nREPEAT\n%A = @SUCC(%A)\nUNTIL\n")
        proc = subprocess.Popen([GVRUN, "--console", path], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        self.assertEqual(proc.stdout.readline(), "started\n")
        time.sleep(0.2)
        proc.send_signal(signal.SIGINT)
        out, err = proc.communicate(timeout=10)
        self.assertEqual(proc.returncode, 130)
        first, second = err.splitlines()[:2]
        self.assertRegex(first, r"^%s:[34]: error 31: Stopped by user$" % path)
        self.assertIn(second, ("  %A = @SUCC(%A)", "  UNTIL"))

    def test_interrupt_wakes_a_dialog_blocked_in_wait_event(self):
        # WAIT EVENT sleeps in the event loop with no timer running: the interrupt itself
        # must wake it.
        path = self.script("idle.gvc", "DIALOG CREATE,Idle,-1,0,200,100,BUTTON(OK)\n"
                                       "INFO waiting\nWAIT EVENT\nINFO woken\n")
        proc = subprocess.Popen([GVRUN, "--console", path], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True,
                                env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        self.assertEqual(proc.stdout.readline(), "waiting\n")
        time.sleep(0.5)
        proc.send_signal(signal.SIGINT)
        out, err = proc.communicate(timeout=10)
        self.assertEqual(proc.returncode, 130)
        self.assertEqual(err.splitlines()[:2],
                         ["%s:3: error 31: Stopped by user" % path, "  WAIT EVENT"])
        self.assertEqual(out, "")

    def test_report_names_the_failing_line_and_its_trimmed_text(self):
        path = self.script("err.gvc", "\n  GOTO nowhere  \n")
        result = run(["--console", path])
        self.assertEqual(result.returncode, 12)
        self.assertEqual(result.stderr, "%s:2: error 12: Label not found\n  GOTO nowhere\n"
                         "  Label: nowhere\n" % path)

    def test_report_writes_control_characters_out(self):
        # An escape sequence in a failing line (here: clear the screen, set the window
        # title) reaches the terminal as visible text, not as a command.
        line = "GOTO \x1b[2J\x1b]0;owned\x07 \x7f \u009b"
        path = self.script("esc.gvc", line + "\n")
        result = run(["--console", path])
        self.assertEqual(result.returncode, 12)
        # The label looked for, the error's detail, is written out the same way.
        self.assertEqual(result.stderr, "%s:1: error 12: Label not found\n"
                         "  GOTO \\x1b[2J\\x1b]0;owned\\x07 \\x7f \\u009b\n"
                         "  Label: \\x1b[2J\\x1b]0;owned\\x07 \\x7f \\u009b\n" % path)

    def test_messages_on_a_terminal_write_control_characters_out(self):
        import pty
        path = self.script("msg.gvc", "INFO a@CHR(27)[31mred@CHR(13)@CHR(10)next@CHR(9)tab\n")
        # A pipe gets the text exactly (CR LF as a line feed), a terminal sees it written out.
        piped = run(["--console", path])
        self.assertEqual(piped.stdout, "a\x1b[31mred\nnext\ttab\n")
        pid, fd = pty.fork()
        if pid == 0:
            os.execve(GVRUN, [GVRUN, "--console", path], dict(os.environ, LC_ALL="C.UTF-8"))
        output = b""
        while True:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            output += chunk
        os.waitpid(pid, 0)
        os.close(fd)
        # The terminal itself turns the line feed into CR LF.
        self.assertEqual(output.decode(), "a\\x1b[31mred\r\nnext\\x09tab\r\n")


EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


class Examples(unittest.TestCase):
    """The examples a new user runs first must keep working."""

    def test_welcome(self):
        result = run(["--console", os.path.join(EXAMPLES, "welcome.gvc")])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines()[-1], "5 x 5 = 25")

    def test_backup_copies_only_what_changed_since_the_last_run(self):
        with tempfile.TemporaryDirectory() as folder:
            source, target = os.path.join(folder, "src"), os.path.join(folder, "backup")
            os.mkdir(source)
            for name in ("a.txt", "b file.md"):
                with open(os.path.join(source, name), "w") as f:
                    f.write(name)
            old = time.time() - 3600
            os.utime(os.path.join(source, "a.txt"), (old, old))
            script = [ "--console", os.path.join(EXAMPLES, "backup.gvc"), source, target]
            env = dict(XDG_CONFIG_HOME=folder)
            first = run(script, env=dict(os.environ, **env))
            self.assertEqual(first.returncode, 0, first.stderr)
            self.assertEqual(sorted(first.stdout.splitlines()[:-1]), ["copied a.txt", "copied b file.md"])
            self.assertEqual(first.stdout.splitlines()[-1], "2 copied and 0 unchanged since the last run.")
            with open(os.path.join(target, "b file.md")) as f:
                self.assertEqual(f.read(), "b file.md")
            # A file changed after the first run is the only one copied by the second.
            time.sleep(2.1)
            with open(os.path.join(source, "c.txt"), "w") as f:
                f.write("new")
            second = run(script, env=dict(os.environ, **env))
            self.assertEqual(second.stdout.splitlines(), ["copied c.txt", "1 copied and 2 unchanged since the last run."])


if __name__ == "__main__":
    GVRUN = sys.argv.pop(1)
    unittest.main()
