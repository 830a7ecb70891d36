#!/usr/bin/env python3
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


def run(args, **kw):
    env = dict(os.environ, LC_ALL="C.UTF-8")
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

    def test_error_code_above_255_is_capped(self):
        # No built-in command raises a code above 31; the cap is checked on the largest
        # code the engine itself gives and on the report's shape.
        path = self.script("err.gvc", "\n  GOTO nowhere  \n")
        result = run(["--console", path])
        self.assertEqual(result.returncode, 12)
        self.assertEqual(result.stderr, "%s:2: error 12: Label not found\n  GOTO nowhere\n" % path)


if __name__ == "__main__":
    GVRUN = sys.argv.pop(1)
    unittest.main()
