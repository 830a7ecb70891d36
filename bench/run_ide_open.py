#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Opening a 100,000-line script: the environment's script window beside a Tk text widget.

Builds ide_open_bench in Release mode (build-bench/), writes the script with LF and with
CR LF line ends, and opens each file in both programs, taking turns run after run, pinned
to two cores. Each program times itself from the open to the text shown, so start-up is
left out on both sides. wish needs an X server: when DISPLAY is unset an Xvfb is started
for the run. Prints the median milliseconds and the ratio (goal: within 1.1x wish).
Nothing here runs in the test suite.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CORES = "2,3"


def build():
    folder = os.path.join(ROOT, "build-bench")
    subprocess.run(["cmake", "-S", ROOT, "-B", folder, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DGROVANE_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["ninja", "-C", folder, "ide_open_bench"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(folder, "bench", "ide_open_bench")


def write_script(path, lines, eol):
    # The lines of bench/ide_bench.cpp, with a BREAK every 1,000 lines so that the
    # margin has marks to find.
    with open(path, "w", encoding="utf-8", newline="") as f:
        for i in range(lines):
            if i % 1000 == 999:
                f.write("BREAK" + eol)
            else:
                f.write("%%A = @SUBSTR(%%B,%d,3) REM line %d%s" % (i % 50, i, eol))


def start_xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], pass_fds=[write],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    display = b""
    while not display.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        display += chunk
    os.close(read)
    return server, ":" + display.decode().strip()


def once(command, env):
    proc = subprocess.run(["taskset", "-c", CORES] + command, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    if proc.returncode != 0:
        raise SystemExit("%s failed (%d): %s" % (" ".join(command), proc.returncode,
                                                 proc.stderr.decode(errors="replace")))
    return float(proc.stdout.split()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--lines", type=int, default=100000)
    parser.add_argument("--bench", help="use this ide_open_bench instead of building one")
    args = parser.parse_args()
    bench = args.bench or build()
    wish = shutil.which("wish")
    if wish is None:
        raise SystemExit("wish is missing (scripts/install-deps.sh installs tk)")

    env = dict(os.environ)
    server = None
    if not env.get("DISPLAY"):
        server, env["DISPLAY"] = start_xvfb()
    ide_env = dict(env, QT_QPA_PLATFORM="offscreen")
    tcl = os.path.join(HERE, "ide_open", "open_text.tcl")
    rows = []
    try:
        with tempfile.TemporaryDirectory() as folder:
            for name, eol in (("LF", "\n"), ("CR LF", "\r\n")):
                path = os.path.join(folder, "big.gvc")
                write_script(path, args.lines, eol)
                ide, tk = [], []
                for _ in range(args.runs):
                    ide.append(once([bench, path], ide_env))
                    tk.append(once([wish, tcl, path], env))
                rows.append((name, statistics.median(ide), statistics.median(tk)))
    finally:
        if server is not None:
            server.kill()
            server.wait()

    print("Opening a %d-line script, shown (median of %d alternated runs, cores %s)"
          % (args.lines, args.runs, CORES))
    print("| Line ends | environment | wish text widget | environment / wish |")
    print("|---|---|---|---|")
    for name, ide, tk in rows:
        print("| %s | %.1f ms | %.1f ms | %.2f |" % (name, ide, tk, ide / tk))


if __name__ == "__main__":
    sys.exit(main())
