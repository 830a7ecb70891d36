#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs .gvc scripts through `gvrun --console` and checks them against the
expectations written beside the code as REM directives (see README.md).

Usage:
    run_script_tests.py --gvrun PATH/TO/gvrun [options] FILE.gvc [FILE.gvc ...]

Exit status: 0 when every case passes, 1 when a case fails, 2 for a usage
problem or a malformed test file. With --expect-fail the sense is reversed:
every case must fail (used to prove that the harness catches wrong
expectations), and a case that passes is reported.
"""

import argparse
import concurrent.futures
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile

# The fixed report messages of the script error codes 1..31.
ERROR_MESSAGES = {
    1: "Invalid Command",
    2: "Missing parameter(s)",
    3: "Style already defined",
    4: "Invalid list operation",
    5: "Invalid variable name",
    6: '"=" symbol expected',
    7: "Invalid @ function",
    8: "Syntax error in @ function",
    9: "Missing END or ELSE",
    10: "Command nested too deeply",
    11: "Missing argument(s) to @ function",
    12: "Label not found",
    13: "Invalid argument to @function",
    14: "Invalid parameter to command",
    15: "UNTIL without REPEAT",
    16: "Invalid style",
    17: "Dialog already exists",
    18: "Dialog control does not exist",
    19: "List index out of range",
    20: "File does not exist",
    21: "Cannot create control",
    22: "Operation invalid when no dialog showing",
    23: "Control name not valid",
    24: "Mismatched brackets",
    25: "Non-numeric value in arithmetic function",
    26: "Arithmetic error",
    27: "Insufficient memory for operation",
    28: "External library not available",
    29: "Unexpected error",
    30: "Breakpoint reached",
    31: "Stopped by user",
}

DEFAULT_TIMEOUT = 20.0

# A directive line: optional blanks/tabs, REM in any case, then the directive.
DIRECTIVE_RE = re.compile(r"^[ \t]*[Rr][Ee][Mm][ \t]+([A-Za-z][A-Za-z-]*)(:(.*)|[ \t]*)$")
KNOWN_DIRECTIVES = {"case", "expect", "stderr", "error", "detail", "exit", "args", "stdin",
                    "env", "timeout", "any-output"}
REM_LINE_RE = re.compile(r"^[Rr][Ee][Mm](\s|$)")


class TestFileError(Exception):
    """A test file that the harness cannot interpret."""


def error_message(code):
    if code > 31:
        return "External command/function error %d" % code
    return ERROR_MESSAGES.get(code, "")


def trim_controls(text):
    """Removes leading and trailing characters with codes up to 32."""
    start, end = 0, len(text)
    while start < end and ord(text[start]) <= 32:
        start += 1
    while end > start and ord(text[end - 1]) <= 32:
        end -= 1
    return text[start:end]


def decode_script(data):
    """Script files are UTF-8 (a BOM is dropped); anything else is Windows-1252."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp1252", errors="replace")
    if text.startswith("\ufeff"):
        text = text[1:]
    return text


def split_raw_lines(data):
    """Splits the file bytes into lines that keep their own terminators
    (CR LF, LF or CR), so a rewritten file has the same line structure."""
    return data.splitlines(keepends=True)


def strip_terminator(raw):
    if raw.endswith(b"\r\n"):
        return raw[:-2], b"\r\n"
    if raw.endswith(b"\n") or raw.endswith(b"\r"):
        return raw[:-1], raw[-1:]
    return raw, b""


class Case:
    def __init__(self, name, first_line, line_numbers):
        self.name = name
        self.first_line = first_line        # 1-based line of the `REM case:` line
        self.line_numbers = line_numbers    # 1-based numbers of the lines kept in the run
        self.stdout = []                    # [(line number of directive, text)]
        self.stderr = []
        self.error = None                   # (code, line) or None
        self.detail = None                  # the report's detail line, or None for none
        self.exit = None
        self.args = []
        self.stdin = []
        self.env = {}
        self.timeout = DEFAULT_TIMEOUT
        self.any_output = False


def parse_directive(text_line):
    """Returns (name, value) for a directive line or None for any other line.
    The value is everything after "name:" with one leading blank removed."""
    m = DIRECTIVE_RE.match(text_line)
    if not m:
        return None
    name = m.group(1)
    if name.lower() in KNOWN_DIRECTIVES:
        name = name.lower()
    elif not name.islower():
        return None  # an ordinary comment such as "REM Note: ..."
    if m.group(2) is None or not m.group(2).startswith(":"):
        if name == "any-output":
            return name, ""
        return None
    value = m.group(3)
    if value.startswith(" "):
        value = value[1:]
    return name, value


def load_cases(path):
    data = open(path, "rb").read()
    raw_lines = split_raw_lines(data)
    text = decode_script(data)
    # The decoded text splits into the same lines as the bytes: CR and LF are
    # the only terminators in either form.
    text_lines = re.split(r"\r\n|\r|\n", text) if text else []
    if text_lines and text_lines[-1] == "" and (text.endswith("\n") or text.endswith("\r")):
        text_lines.pop()
    if len(text_lines) != len(raw_lines):
        raise TestFileError("%s: cannot split the file into lines" % path)

    # Group line numbers into the prelude and the cases.
    prelude = []
    groups = []  # [(name, first line, [line numbers])]
    for number, line in enumerate(text_lines, start=1):
        d = parse_directive(line)
        if d and d[0] == "case":
            groups.append((d[1].strip() or "case at line %d" % number, number, [number]))
        elif groups:
            groups[-1][2].append(number)
        else:
            prelude.append(number)
    if not groups:
        groups = [(os.path.basename(path), 1, [])]

    cases = []
    for name, first, own in groups:
        case = Case(name, first, sorted(prelude + own))
        for number in case.line_numbers:
            line = text_lines[number - 1]
            d = parse_directive(line)
            if d is None:
                m = DIRECTIVE_RE.match(line)
                if m and m.group(1).lower() in KNOWN_DIRECTIVES:
                    raise TestFileError("%s:%d: directive without ':'" % (path, number))
                continue
            kind, value = d
            where = "%s:%d" % (path, number)
            if kind not in KNOWN_DIRECTIVES:
                raise TestFileError("%s: unknown directive %r" % (where, kind))
            if kind == "case":
                continue
            if kind == "expect":
                case.stdout.append((number, value))
            elif kind == "stderr":
                case.stderr.append((number, value))
            elif kind == "error":
                m = re.fullmatch(r"\s*(\d+)(?:\s+at\s+(\d+))?\s*", value)
                if not m:
                    raise TestFileError("%s: bad error directive %r" % (where, value))
                if case.error is not None:
                    raise TestFileError("%s: second error directive in one case" % where)
                code = int(m.group(1))
                if m.group(2):
                    err_line = int(m.group(2))
                    # A stale number after an edit usually points outside the
                    # case or at a comment; refuse it rather than test nonsense.
                    if (err_line not in case.line_numbers
                            or not trim_controls(text_lines[err_line - 1])
                            or REM_LINE_RE.match(trim_controls(text_lines[err_line - 1]))):
                        raise TestFileError("%s: line %d is no script line of this case"
                                            % (where, err_line))
                else:
                    err_line = nearest_code_line(text_lines, case.line_numbers, number)
                    if err_line is None:
                        raise TestFileError("%s: no script line above the error directive" % where)
                case.error = (code, err_line)
            elif kind == "detail":
                if case.detail is not None:
                    raise TestFileError("%s: second detail directive in one case" % where)
                case.detail = value
            elif kind == "exit":
                if not re.fullmatch(r"\s*\d+\s*", value):
                    raise TestFileError("%s: bad exit directive %r" % (where, value))
                case.exit = int(value)
            elif kind == "args":
                try:
                    case.args.extend(shlex.split(value))
                except ValueError as e:
                    raise TestFileError("%s: bad args directive: %s" % (where, e))
            elif kind == "stdin":
                case.stdin.append(value)
            elif kind == "env":
                if "=" not in value:
                    raise TestFileError("%s: env directive needs NAME=VALUE" % where)
                key, val = value.split("=", 1)
                case.env[key.strip()] = val
            elif kind == "timeout":
                try:
                    case.timeout = float(value)
                except ValueError:
                    raise TestFileError("%s: bad timeout %r" % (where, value))
            elif kind == "any-output":
                case.any_output = True
        cases.append(case)
    return raw_lines, text_lines, cases


def nearest_code_line(text_lines, kept, directive_line):
    """The nearest kept line above the directive that is neither empty nor REM."""
    kept_set = set(kept)
    for number in range(directive_line - 1, 0, -1):
        if number not in kept_set:
            continue
        trimmed = trim_controls(text_lines[number - 1])
        if trimmed and not REM_LINE_RE.match(trimmed):
            return number
    return None


def build_script(raw_lines, case):
    """The case's script: every line outside the prelude and the case emptied,
    each line keeping its terminator so line numbers stay those of the file."""
    kept = set(case.line_numbers)
    out = []
    for number, raw in enumerate(raw_lines, start=1):
        if number in kept:
            out.append(raw)
        else:
            out.append(strip_terminator(raw)[1] or b"\n")
    return b"".join(out)


class Outcome:
    def __init__(self, case, path):
        self.case = case
        self.path = path
        self.problems = []
        self.stdout = ""
        self.stderr = ""
        self.status = None
        self.stdout_lines = []
        self.stderr_lines = []

    @property
    def passed(self):
        return not self.problems


def output_lines(text):
    if text == "":
        return []
    lines = text.split("\n")
    if lines[-1] == "":
        lines.pop()
    return lines


def run_case(gvrun, path, raw_lines, text_lines, case, keep):
    outcome = Outcome(case, path)
    base = os.path.basename(path)
    workdir = tempfile.mkdtemp(prefix="gvtest-")
    try:
        script_path = os.path.join(workdir, base)
        with open(script_path, "wb") as f:
            f.write(build_script(raw_lines, case))
        config_home = os.path.join(workdir, "config")
        os.mkdir(config_home)
        env = dict(os.environ)
        env["LC_ALL"] = "C.UTF-8"
        env["QT_QPA_PLATFORM"] = "offscreen"
        env["XDG_CONFIG_HOME"] = config_home
        env.update(case.env)
        stdin_data = "".join(line + "\n" for line in case.stdin).encode("utf-8")
        cmd = [gvrun, "--console", script_path] + case.args
        proc = subprocess.Popen(cmd, cwd=os.path.dirname(os.path.abspath(path)),
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=env, start_new_session=True)
        try:
            out, err = proc.communicate(stdin_data, timeout=case.timeout)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            out, err = proc.communicate()
            outcome.problems.append("timed out after %g s" % case.timeout)
        outcome.status = proc.returncode
        outcome.stdout = out.decode("utf-8", errors="replace")
        outcome.stderr = err.decode("utf-8", errors="replace")
        check(outcome, script_path, base, text_lines)
    finally:
        if keep and outcome.problems:
            outcome.problems.append("script kept in %s" % workdir)
        else:
            shutil.rmtree(workdir, ignore_errors=True)
    return outcome


def compare_lines(kind, expected, seen, any_output, problems):
    """expected: [(directive line, text)]. Lines must match in order; the
    counts must agree unless any-output is given."""
    for i, (number, text) in enumerate(expected):
        if i >= len(seen):
            problems.append("%s line %d (REM at line %d): expected %r, missing"
                            % (kind, i + 1, number, text))
        elif seen[i] != text:
            problems.append("%s line %d (REM at line %d): expected %r, seen %r"
                            % (kind, i + 1, number, text, seen[i]))
    if not any_output and len(seen) > len(expected):
        for i in range(len(expected), len(seen)):
            problems.append("%s line %d: unexpected %r" % (kind, i + 1, seen[i]))


def check(outcome, script_path, base, text_lines):
    case = outcome.case
    problems = outcome.problems
    stdout_lines = output_lines(outcome.stdout)
    stderr_lines = output_lines(outcome.stderr)
    # The report names the temporary file; compare it under the original's name.
    prefix = script_path + ":"
    stderr_lines = [base + ":" + l[len(prefix):] if l.startswith(prefix) else l
                    for l in stderr_lines]
    report_re = re.compile(r"^" + re.escape(base) + r":\d+: error \d+: ")

    if case.error is not None:
        code, line = case.error
        expected_report = ["%s:%d: error %d: %s" % (base, line, code, error_message(code)),
                           "  " + trim_controls(text_lines[line - 1])]
        if case.detail is not None:
            expected_report.append("  " + case.detail)
        tail = stderr_lines[-len(expected_report):]
        if tail != expected_report:
            problems.append("error report: expected %r, seen %r" % (expected_report, tail))
        else:
            stderr_lines = stderr_lines[:-len(expected_report)]
        want_status = case.exit if case.exit is not None else (130 if code == 31 else min(code, 255))
    else:
        if case.detail is not None:
            problems.append("a detail directive without an error directive")
        want_status = case.exit if case.exit is not None else 0
        if case.exit is None:
            for l in stderr_lines:
                if report_re.match(l):
                    problems.append("unexpected error report %r" % l)

    if outcome.status != want_status:
        problems.append("exit status: expected %d, seen %s" % (want_status, outcome.status))
    compare_lines("stdout", case.stdout, stdout_lines, case.any_output, problems)
    compare_lines("stderr", case.stderr, stderr_lines, case.any_output, problems)
    outcome.stdout_lines = output_lines(outcome.stdout)
    outcome.stderr_lines = output_lines(outcome.stderr)


def describe(outcome):
    case = outcome.case
    out = ["FAIL %s:%d: %s" % (outcome.path, case.first_line, case.name)]
    for p in outcome.problems:
        out.append("    " + p)
    if case.error:
        out.append("    expected end: error %d at line %d" % case.error)
    out.append("    expected stdout: %r" % [t for _, t in case.stdout])
    out.append("    seen stdout:     %r" % outcome.stdout_lines)
    out.append("    expected stderr: %r" % [t for _, t in case.stderr])
    out.append("    seen stderr:     %r" % outcome.stderr_lines)
    out.append("    seen exit status: %s" % outcome.status)
    return "\n".join(out)


def main(argv):
    parser = argparse.ArgumentParser(description="Run .gvc script tests through gvrun --console.")
    parser.add_argument("--gvrun", required=True, help="path of the gvrun executable")
    parser.add_argument("--expect-fail", action="store_true",
                        help="every case must fail (proves the harness catches wrong expectations)")
    parser.add_argument("-j", "--jobs", type=int, default=1, help="cases run at once (default 1)")
    parser.add_argument("-k", "--case", action="append", default=[],
                        help="run only cases whose name contains this text (repeatable)")
    parser.add_argument("-v", "--verbose", action="store_true", help="list every case")
    parser.add_argument("--keep", action="store_true", help="keep the scripts of failing cases")
    parser.add_argument("files", nargs="+", help=".gvc files or folders holding them")
    opts = parser.parse_args(argv)

    gvrun = os.path.abspath(opts.gvrun)
    if not (os.path.isfile(gvrun) and os.access(gvrun, os.X_OK)):
        print("run_script_tests: no executable gvrun at %s" % gvrun, file=sys.stderr)
        return 2

    files = []
    for f in opts.files:
        if os.path.isdir(f):
            for root, _, names in os.walk(f):
                files.extend(os.path.join(root, n) for n in sorted(names) if n.endswith(".gvc"))
        else:
            files.append(f)

    jobs = []
    for f in files:
        try:
            raw_lines, text_lines, cases = load_cases(f)
        except (OSError, TestFileError) as e:
            print("run_script_tests: %s" % e, file=sys.stderr)
            return 2
        for case in cases:
            if opts.case and not any(k in case.name for k in opts.case):
                continue
            jobs.append((f, raw_lines, text_lines, case))

    if not jobs:
        print("run_script_tests: no cases to run", file=sys.stderr)
        return 2

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        futures = [pool.submit(run_case, gvrun, f, r, t, c, opts.keep) for f, r, t, c in jobs]
        outcomes = [fu.result() for fu in futures]

    bad = 0
    for o in outcomes:
        ok = o.passed != opts.expect_fail
        if opts.verbose:
            state = ("pass" if o.passed else "fail") + ("" if ok else " (unexpected)")
            print("%-22s %s:%d: %s" % (state, o.path, o.case.first_line, o.case.name))
        if not ok:
            bad += 1
            if opts.expect_fail:
                print("UNCAUGHT %s:%d: %s -- this case was expected to fail but passed"
                      % (o.path, o.case.first_line, o.case.name))
            else:
                print(describe(o))
    total = len(outcomes)
    if opts.expect_fail:
        print("%d of %d deliberately wrong cases were caught" % (total - bad, total))
    else:
        print("%d of %d cases passed" % (total - bad, total))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
