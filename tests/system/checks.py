# SPDX-License-Identifier: MIT
"""The pass/fail bookkeeping of the system tests: every failed check is printed at once,
and the run ends with the count of failures as its exit status (0 or 1)."""


class Checks:
    def __init__(self):
        self.failures = []

    def check(self, condition, what):
        if not condition:
            self.failures.append(what)
            print("FAIL: " + what)

    def equal(self, seen, expected, what):
        self.check(seen == expected, "%s: expected %r, seen %r" % (what, expected, seen))

    def finish(self, count_what):
        if self.failures:
            print("%d failure(s)" % len(self.failures))
            return 1
        print("all %s passed" % count_what)
        return 0
