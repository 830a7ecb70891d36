#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Benchmarks of gvrun beside its peers, measured in one run on this machine.

Builds gvrun in Release mode (build-release/), runs every row several times and prints the
median wall time and peak memory of each side and the ratio the row's target is about;
then runs the list, file and registry benchmarks (bench/run_lists_files.sh and
bench/run_registry.sh) and bench/run_speed.py, which print tables of their own. Nothing here runs in the test
suite.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from release_build import gvrun_to_measure

HERE = os.path.dirname(os.path.abspath(__file__))
INTERP = os.path.join(HERE, "interpreter")


def run_once(command, env, report):
    """Wall seconds and peak resident size (KiB) of one run.

    GNU time reports the peak memory: the rusage of a child forked from this Python
    process would count Python's own pages."""
    start = time.perf_counter()
    proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, env=env, cwd=INTERP)
    seconds = time.perf_counter() - start
    if proc.returncode != 0:
        raise SystemExit("%s failed (%d): %s" % (" ".join(command), proc.returncode,
                                                 proc.stderr.decode(errors="replace")))
    report.seek(0)
    return seconds, int(report.read().split()[-1])


def measure(commands, runs, env=None):
    """Median wall seconds and the largest peak (KiB) of each command over runs.

    The commands take turns, run after run, so that a change in the machine's load
    falls on every side of a comparison alike."""
    times = [[] for _ in commands]
    peaks = [[] for _ in commands]
    with tempfile.NamedTemporaryFile(mode="r") as report:
        for _ in range(runs):
            for i, command in enumerate(commands):
                seconds, peak = run_once(command, env, report)
                times[i].append(seconds)
                peaks[i].append(peak)
    return [(statistics.median(t), max(p)) for t, p in zip(times, peaks)]


def cpu_of_idle(command, seconds):
    proc = subprocess.Popen(command, cwd=INTERP, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    time.sleep(seconds)
    with open("/proc/%d/stat" % proc.pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])
    proc.kill()
    proc.wait()
    return ticks / os.sysconf("SC_CLK_TCK") / seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--gvrun", help="use this gvrun instead of building one")
    parser.add_argument("--interpreter-only", action="store_true",
                        help="skip the list, file and registry benchmarks that follow the table")
    args = parser.parse_args()
    gvrun = gvrun_to_measure(args.gvrun)
    tclsh = shutil.which("tclsh") or shutil.which("tclsh8.6")
    python = sys.executable
    env = dict(os.environ, LC_ALL="C.UTF-8")
    g = lambda script: [gvrun, "--console", script]
    rows = []

    # A target is ("<=", bound) or (">=", bound) on the row's ratio, or None.
    def add(name, m, p, peer_name, ratio, target):
        rows.append((name, m, p, peer_name, ratio, target))

    def row(name, mine, peer, peer_name, target):
        m, p = measure([mine, peer], args.runs, env)
        add(name, m, p, peer_name, m[0] / p[0], target)

    count, count_tcl, count_py, count_py_int = measure(
        [g("count.gvc"), [tclsh, "count.tcl"], [python, "count.py"], [python, "count_int.py"]],
        args.runs, env)
    add("count to 1,000,000", count, count_tcl, "tclsh", count[0] / count_tcl[0], ("<=", 1.5))
    # The ratio is python3's time over gvrun's: how many times slower python3 is.
    add("count (python3, text ==)", count, count_py, "python3", count_py[0] / count[0],
        (">=", 2.0))
    add("count (python3, int ==)", count, count_py_int, "python3", count_py_int[0] / count[0],
        None)
    # The same loop ten times as long, beside tclsh running it inside a proc, where its
    # variable is a compiled local.
    row("count to 10,000,000", g("count10m.gvc"), [tclsh, "count10m.tcl"], "tclsh proc",
        ("<=", 0.7))
    strings, strings_tcl, strings_py = measure(
        [g("strings.gvc"), [tclsh, "strings.tcl"], [python, "strings.py"]], args.runs, env)
    add("string functions x200,000", strings, strings_tcl, "tclsh", strings[0] / strings_tcl[0],
        ("<=", 0.7))
    add("strings (python3)", strings, strings_py, "python3", strings_py[0] / strings[0], None)
    row("5 calls a line x1,000,000", g("calls.gvc"), [python, "calls.py"], "python3",
        ("<=", 1.2))
    row("GOTO across 10,000 lines", g("jumps_far.gvc"), g("jumps_near.gvc"), "10 lines",
        ("<=", 1.1))
    row("start-up, one INFO", g("startup.gvc"), [python, "-c", "print('hello')"], "python3 -c",
        ("<=", 1.0))
    share = cpu_of_idle(g("idle.gvc"), 10)
    # The ratio is the share of one core.
    add("idle in WAIT EVENT, 10 s", (share, 0), None, "", share, ("<=", 0.01))

    print("%-28s %10s %9s   %-10s %10s %9s   %7s  %-8s %s" %
          ("work", "gvrun s", "peak KiB", "peer", "peer s", "peak KiB", "ratio", "target", ""))
    for name, m, p, peer_name, ratio, target in rows:
        ps = ("%10.4f %9d" % p) if p else "%10s %9s" % ("", "")
        if target is None:
            wanted, verdict = "", "(for reference)"
        else:
            op, bound = target
            wanted = "%s %g" % (op, bound)
            verdict = "met" if (ratio <= bound if op == "<=" else ratio >= bound) else "MISSED"
        print("%-28s %10.4f %9d   %-10s %s   %7.2f  %-8s %s" %
              (name, m[0], m[1], peer_name, ps, ratio, wanted, verdict))
    sys.stdout.flush()
    if not args.interpreter_only:
        # The list, file and registry rows, with their own data and their own tables.
        for script in ("run_lists_files.sh", "run_registry.sh"):
            print()
            sys.stdout.flush()
            subprocess.run([os.path.join(HERE, script)], check=True)
        # INI files, appending, sorted lists, big list files and the idle dialog, beside
        # tclsh, python3, lua5.4, perl and bash.
        print()
        sys.stdout.flush()
        subprocess.run([sys.executable, os.path.join(HERE, "run_speed.py"), "--gvrun", gvrun],
                       check=True)


if __name__ == "__main__":
    main()
