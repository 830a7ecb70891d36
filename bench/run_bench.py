#!/usr/bin/env python3
"""Benchmarks of gvrun beside its peers, measured in one run on this machine.

Builds gvrun in Release mode (build-release/), runs every row several times and prints the
median wall time and peak memory of each side and the ratio the row's target is about.
Nothing here runs in the test suite.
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


def measure(command, runs, env=None):
    """Median wall seconds and the largest peak resident size (KiB) over runs.

    GNU time reports the peak memory: the rusage of a child forked from this Python
    process would count Python's own pages."""
    times, peaks = [], []
    with tempfile.NamedTemporaryFile(mode="r") as report:
        for _ in range(runs):
            start = time.perf_counter()
            proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  stdin=subprocess.DEVNULL, env=env, cwd=INTERP)
            times.append(time.perf_counter() - start)
            if proc.returncode != 0:
                raise SystemExit("%s failed (%d): %s" % (" ".join(command), proc.returncode,
                                                         proc.stderr.decode(errors="replace")))
            report.seek(0)
            peaks.append(int(report.read().split()[-1]))
    return statistics.median(times), max(peaks)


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
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--gvrun", help="use this gvrun instead of building one")
    args = parser.parse_args()
    gvrun = args.gvrun or build_release()
    tclsh = shutil.which("tclsh") or shutil.which("tclsh8.6")
    python = sys.executable
    env = dict(os.environ, LC_ALL="C.UTF-8")
    g = lambda script: [gvrun, "--console", script]
    rows = []

    def row(name, mine, peer, peer_name, target, ratio_of):
        m = measure(mine, args.runs, env)
        p = measure(peer, args.runs, env) if peer else None
        rows.append((name, m, p, peer_name, target, ratio_of(m, p)))

    row("count to 1,000,000", g("count.gvc"), [tclsh, "count.tcl"], "tclsh",
        "<= 1.5x tclsh", lambda m, p: m[0] / p[0])
    py = measure([python, "count.py"], args.runs, env)
    rows.append(("count (python3)", rows[-1][1], py, "python3", ">= 2x slower than gvrun",
                 py[0] / rows[-1][1][0]))
    row("string functions x200,000", g("strings.gvc"), [tclsh, "strings.tcl"], "tclsh",
        "<= 2x tclsh", lambda m, p: m[0] / p[0])
    py = measure([python, "strings.py"], args.runs, env)
    rows.append(("strings (python3)", rows[-1][1], py, "python3", "(for reference)",
                 py[0] / rows[-1][1][0]))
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


if __name__ == "__main__":
    main()
