#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Benchmarks of the INI files, appending, sorted lists, big list files and an idle dialog,
gvrun beside tclsh, python3, lua5.4, perl and bash, measured in one run on this machine.

Each row runs every side in turn, --runs times, and prints the median wall time and the
largest peak memory of each; a side prints one result line, and the rows check that all
sides agree on its first word. The idle row counts the context switches of a dialog
waiting in WAIT EVENT over --idle-seconds: each one is a wake-up of the process.

    bench/run_speed.py --gvrun build-bench/runtime/gvrun
    taskset -c 2,3 bench/run_speed.py --gvrun ... --only ini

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

from release_build import gvrun_to_measure

HERE = os.path.dirname(os.path.abspath(__file__))
JOBS = os.path.join(HERE, "speed")


def run_once(command, env, before=None):
    """Wall seconds, peak resident KiB and the last output line of one run."""
    if before:
        before()
    with tempfile.NamedTemporaryFile(mode="r") as report:
        start = time.perf_counter()
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, env=env, cwd=JOBS)
        seconds = time.perf_counter() - start
        if proc.returncode != 0:
            raise SystemExit("%s failed (%d): %s" % (" ".join(command), proc.returncode,
                                                     proc.stderr.decode(errors="replace")))
        peak = int(report.read().split()[-1])
    lines = proc.stdout.decode(errors="replace").strip().splitlines()
    return seconds, peak, lines[-1] if lines else ""


def measure(sides, runs, env, before=None):
    """[(name, median seconds, largest peak KiB, output)] with the sides taking turns."""
    times = [[] for _ in sides]
    peaks = [[] for _ in sides]
    outputs = [""] * len(sides)
    for _ in range(runs):
        for i, (_, command) in enumerate(sides):
            seconds, peak, output = run_once(command, env, before)
            times[i].append(seconds)
            peaks[i].append(peak)
            outputs[i] = output
    return [(name, statistics.median(t), max(p), o)
            for (name, _), t, p, o in zip(sides, times, peaks, outputs)]


def wakeups_per_second(command, env, seconds, settle=1.5):
    """Context switches per second, over all threads, of a process left alone for seconds
    (after settle seconds to settle), read from /proc/PID/task/*/status."""
    def switches(pid):
        total = 0
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    if "ctxt_switches" in line:
                        total += int(line.split()[1])
        return total
    proc = subprocess.Popen(command, cwd=JOBS, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    try:
        time.sleep(settle)
        first = switches(proc.pid)
        time.sleep(seconds)
        last = switches(proc.pid)
    finally:
        proc.kill()
        proc.wait()
    return (last - first) / seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--gvrun", help="use this gvrun instead of building one")
    parser.add_argument("--only", help="comma-separated row groups: ini,append,sort,load,idle")
    parser.add_argument("--idle-seconds", type=float, default=30)
    parser.add_argument("--data", default=os.path.join(tempfile.gettempdir(), "grovane-bench-speed"))
    args = parser.parse_args()
    gvrun = gvrun_to_measure(args.gvrun)
    groups = set((args.only or "ini,append,sort,load,idle").split(","))
    env = dict(os.environ, LC_ALL="C.UTF-8", QT_QPA_PLATFORM="offscreen")
    os.makedirs(args.data, exist_ok=True)
    peers = [(name, tool) for name, tool in
             (("tclsh", shutil.which("tclsh")), ("python3", sys.executable),
              ("lua5.4", shutil.which("lua5.4")), ("perl", shutil.which("perl")),
              ("bash", shutil.which("bash"))) if tool]
    suffix = {"tclsh": "tcl", "python3": "py", "lua5.4": "lua", "perl": "pl", "bash": "sh"}
    rows = []

    def row(title, job, arguments, goal=None, before=None):
        sides = [("gvrun", [gvrun, "--console", job + ".gvc"] + arguments)]
        for name, tool in peers:
            script = "%s.%s" % (job, suffix[name])
            if os.path.exists(os.path.join(JOBS, script)):
                sides.append((name, [tool, script] + arguments))
        results = measure(sides, args.runs, env, before)
        rows.append((title, results, goal))
        print_row(rows[-1])

    def print_row(r):
        title, results, goal = r
        mine = results[0]
        answers = {o.split()[0] if o else "" for _, _, _, o in results}
        print("%-30s" % title, end="")
        for name, seconds, peak, _ in results:
            print("  %s %.3f s %d MB" % (name, seconds, peak // 1024), end="")
        best = min(results[1:], key=lambda r: r[1]) if len(results) > 1 else None
        if best:
            print("  | gvrun/best %.2f (%s)" % (mine[1] / best[1], best[0]), end="")
        if goal:
            print("  | goal %s" % goal, end="")
        if len(answers) != 1:
            print("  | RESULTS DIFFER: %s" % [o for _, _, _, o in results], end="")
        print()
        sys.stdout.flush()

    if "ini" in groups:
        # On the disk of the data folder and in memory (tmpfs), where the file system costs
        # of replacing a file by rename differ most.
        places = [("disk", args.data)]
        if os.path.isdir("/dev/shm"):
            places.append(("tmpfs", "/dev/shm"))
        for place, folder in places:
            ini = os.path.join(folder, "grovane-bench-%d.ini" % os.getpid())
            fresh = lambda: os.path.exists(ini) and os.remove(ini)
            row("INI 1,000 keys (%s)" % place, "ini_keys", [ini, "1000"], "gvrun < 0.05 s", fresh)
            row("INI 10,000 keys (%s)" % place, "ini_keys", [ini, "10000"], "gvrun < 1 s", fresh)
            fresh()
    if "append" in groups:
        row("append x80,000", "append", ["8000"], "linear")
        row("append x320,000", "append", ["32000"], "<= 3x tclsh")
    if "sort" in groups:
        row("sorted add 2x1M (1M kept)", "sorted_add", ["1000000"], "<= 1.2x tclsh")
    if "load" in groups:
        text = os.path.join(args.data, "text100.txt")
        if not os.path.exists(text):
            with open(text, "w", encoding="utf-8", newline="\n") as f:
                size, i = 0, 0
                while size < 100 * 1024 * 1024:
                    line = "line %08d the quick brown fox jumps over the lazy dog, gr\u00fc\u00dfe\n" % i
                    f.write(line)
                    size += len(line.encode("utf-8"))
                    i += 1
        row("LOADFILE 100 MB", "load", [text], "<= 0.3 s, <= 150 MB")
        row("LOADFILE 100 MB + visit", "load_visit", [text], "<= 1.5x python3")
    if "idle" in groups:
        # The first dialog has a text field with the focus, whose cursor blinks (Qt's
        # cursor flash time, a toggle every 500 ms) until 10 s pass without input: the
        # first row counts from the start, the second from after those 10 s. The third
        # dialog has no text field.
        for title, script, settle in (
                ("idle dialog with EDIT", "idle.gvc", 1.5),
                ("  the same after 10 s idle", "idle.gvc", 11.5),
                ("idle dialog, no text field", "idle_nofield.gvc", 1.5)):
            rate = wakeups_per_second([gvrun, "--console", script], env, args.idle_seconds,
                                      settle)
            print("%-30s  gvrun %.2f wake-ups/s over %g s  | goal 0/s" %
                  (title, rate, args.idle_seconds))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
