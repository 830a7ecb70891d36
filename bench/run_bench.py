#!/usr/bin/env python3
"""Benchmarks of gvrun beside its peers, measured in one run on this machine.

Builds gvrun in Release mode (build-release/), runs every row several times and prints the
median wall time and peak memory of each side and the ratio the row's target is about;
then runs the list, file and registry benchmarks (bench/run_lists_files.sh and
bench/run_registry.sh), which print tables of their own. Nothing here runs in the test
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

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
INTERP = os.path.join(HERE, "interpreter")


def build_release():
    build = os.path.join(ROOT, "build-release")
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DGROVANE_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["ninja", "-C", build, "gvrun"], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build, "runtime", "gvrun")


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
    gvrun = args.gvrun or build_release()
    tclsh = shutil.which("tclsh") or shutil.which("tclsh8.6")
    python = sys.executable
    env = dict(os.environ, LC_ALL="C.UTF-8")
    g = lambda script: [gvrun, "--console", script]
    rows = []

    def row(name, mine, peer, peer_name, target, ratio_of):
        m, p = measure([mine, peer], args.runs, env)
        rows.append((name, m, p, peer_name, target, ratio_of(m, p)))

    count, count_tcl, count_py, count_py_int = measure(
        [g("count.gvc"), [tclsh, "count.tcl"], [python, "count.py"], [python, "count_int.py"]],
        args.runs, env)
    rows.append(("count to 1,000,000", count, count_tcl, "tclsh", "<= 1.5x tclsh",
                 count[0] / count_tcl[0]))
    rows.append(("count (python3, text ==)", count, count_py, "python3", ">= 2x slower than gvrun",
                 count_py[0] / count[0]))
    rows.append(("count (python3, int ==)", count, count_py_int, "python3", "(for reference)",
                 count_py_int[0] / count[0]))
    strings, strings_tcl, strings_py = measure(
        [g("strings.gvc"), [tclsh, "strings.tcl"], [python, "strings.py"]], args.runs, env)
    rows.append(("string functions x200,000", strings, strings_tcl, "tclsh", "<= 2x tclsh",
                 strings[0] / strings_tcl[0]))
    rows.append(("strings (python3)", strings, strings_py, "python3", "(for reference)",
                 strings_py[0] / strings[0]))
    row("GOTO across 10,000 lines", g("jumps_far.gvc"), g("jumps_near.gvc"), "10 lines",
        "<= 1.5x 10 lines", lambda m, p: m[0] / p[0])
    row("start-up, one INFO", g("startup.gvc"), [python, "-c", "print('hello')"], "python3 -c",
        "<= 1x python3", lambda m, p: m[0] / p[0])
    extra = os.path.join(HERE, "interpreter", "idle.gvc")
    if os.path.exists(extra):
        share = cpu_of_idle(g("idle.gvc"), 10)
        rows.append(("idle in WAIT EVENT, 10 s", (share, 0), None, "", "< 1% of a core", share))

    print("%-28s %12s %10s   %-11s %12s %10s   %8s  %s" %
          ("work", "gvrun s", "peak KiB", "peer", "peer s", "peak KiB", "ratio", "target"))
    for name, m, p, peer_name, target, ratio in rows:
        ps = ("%12.4f %10d" % p) if p else "%12s %10s" % ("", "")
        print("%-28s %12.4f %10d   %-11s %s   %8.2f  %s" % (name, m[0], m[1], peer_name, ps, ratio, target))
    sys.stdout.flush()
    if not args.interpreter_only:
        # The list, file and registry rows, with their own data and their own tables.
        for script in ("run_lists_files.sh", "run_registry.sh"):
            print()
            sys.stdout.flush()
            subprocess.run([os.path.join(HERE, script)], check=True)


if __name__ == "__main__":
    main()
