#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Benchmarks of the string lists and of file listing: each job is done by a .gvc script
# run with gvrun, and the same work by tclsh and by python3. Builds gvrun in Release
# (build-release/ beside the sources), makes the data once, runs each side three times
# and prints the best wall time and the peak memory of that run. The list box jobs run
# on a private Xvfb display, gvrun's dialog on it through Qt's xcb platform and tclsh's
# through Tk; python3 has no peer there ("-").
#
#   bench/run_lists_files.sh            # data in ${TMPDIR:-/tmp}/grovane-bench-lists
#   BENCH_DATA=/some/folder bench/run_lists_files.sh
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
jobs=$here/lists_files
build=${BUILD_DIR:-$root/build-release}
data=${BENCH_DATA:-${TMPDIR:-/tmp}/grovane-bench-lists}
runs=${BENCH_RUNS:-3}

for tool in tclsh python3 cmake ninja Xvfb; do
    command -v "$tool" >/dev/null || { echo "run_lists_files: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "run_lists_files: /usr/bin/time is missing (Debian package time)" >&2; exit 1; }

echo "Building gvrun (Release) in $build ..." >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGROVANE_TESTS=OFF >/dev/null
ninja -C "$build" -j2 gvrun >/dev/null
gvrun=$build/runtime/gvrun

mkdir -p "$data"
if [ ! -f "$data/text100.txt" ]; then
    echo "Writing a 100 MB text file ..." >&2
    python3 - "$data/text100.txt" <<'PY'
import sys
size, i = 0, 0
with open(sys.argv[1], "w", encoding="utf-8", newline="\n") as f:
    while size < 100 * 1024 * 1024:
        line = "line %08d the quick brown fox jumps over the lazy dog, gr\u00fc\u00dfe\n" % i
        f.write(line)
        size += len(line.encode("utf-8"))
        i += 1
PY
fi
if [ ! -f "$data/tree/.complete" ]; then
    echo "Making a tree of 100,000 files ..." >&2
    rm -rf "$data/tree"
    python3 - "$data/tree" <<'PY'
import os, sys
top = sys.argv[1]
for d in range(100):
    folder = os.path.join(top, "folder%03d" % d)
    os.makedirs(folder)
    for f in range(1000):
        open(os.path.join(folder, "file%04d.txt" % f), "w").close()
open(os.path.join(top, ".complete"), "w").close()
PY
fi

if [ ! -f "$data/log400k.txt" ]; then
    echo "Writing logs of 400,000 and 200,000 lines ..." >&2
    python3 - "$data/log400k.txt" "$data/log200k.txt" <<'PY'
import sys
for path, count in ((sys.argv[1], 400000), (sys.argv[2], 200000)):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        for i in range(count):
            f.write("log line %06d something happened here\n" % i)
PY
fi

timing=$(mktemp)
xvfb_pid=""
cleanup() {
    rm -f "$timing" "$data"/out-*.txt
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# Runs a command $runs times; prints "best-seconds peak-MB output" of the fastest run.
measure() {
    local best="" memory="" output=""
    for _ in $(seq "$runs"); do
        local out
        out=$(/usr/bin/time -f "%e %M" -o "$timing" "$@" 2>/dev/null | tail -n 1)
        read -r seconds kilobytes < "$timing"
        if [ -z "$best" ] || awk "BEGIN{exit !($seconds < $best)}"; then
            best=$seconds; memory=$((kilobytes / 1024)); output=$out
        fi
    done
    echo "$best $memory $output"
}

row() {
    local name=$1 script=$2; shift 2
    read -r gs gm go <<<"$(measure "$gvrun" --console "$jobs/$script.gvc" "$@")"
    read -r ts tm to <<<"$(measure tclsh "$jobs/$script.tcl" "$@")"
    read -r ps pm po <<<"$(measure python3 "$jobs/$script.py" "$@")"
    local ratio
    ratio=$(awk "BEGIN{printf \"%.2f\", $gs / ($ts > 0 ? $ts : 0.01)}")
    printf "%-26s %8s %7s %8s %7s %8s %7s %7s  %s\n" "$name" "$gs" "$gm" "$ts" "$tm" "$ps" "$pm" "$ratio" \
        "$([ "$go" = "$to" ] && [ "$to" = "$po" ] && echo "$go" || echo "MISMATCH $go/$to/$po")"
}

# A job with a list box: gvrun and tclsh (Tk) on the private display, no python3 peer.
gui_row() {
    local name=$1 script=$2; shift 2
    read -r gs gm go <<<"$(measure env QT_QPA_PLATFORM=xcb "$gvrun" --console "$jobs/$script.gvc" "$@")"
    read -r ts tm to <<<"$(measure tclsh "$jobs/$script.tcl" "$@")"
    local ratio
    ratio=$(awk "BEGIN{printf \"%.2f\", $gs / ($ts > 0 ? $ts : 0.01)}")
    printf "%-26s %8s %7s %8s %7s %8s %7s %7s  %s\n" "$name" "$gs" "$gm" "$ts" "$tm" "-" "-" "$ratio" \
        "$([ "$go" = "$to" ] && echo "$go" || echo "MISMATCH $go/$to")"
}

printf "%-26s %8s %7s %8s %7s %8s %7s %7s  %s\n" "job" "gvrun s" "MB" "tclsh s" "MB" "python s" "MB" "gv/tcl" "result"
row "LIST ADD 1M + NEXT walk" list_add_next
row "LOADFILE 100 MB" load_save "$data/text100.txt"
row "LOADFILE+SAVEFILE 100 MB" load_save "$data/text100.txt" "$data/out-save.txt"
row "FILELIST 100,000 files" filelist "$data/tree"
row "DELETE first x5000 of 400k" list_delete_ends "$data/log400k.txt" FIRST 5000
row "DELETE last x5000 of 400k" list_delete_ends "$data/log400k.txt" LAST 5000

display_number=$((90 + RANDOM % 400))
Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_number"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display_number" ] && break; sleep 0.1; done
gui_row "list box fill 400k" listbox_fill "$data/log400k.txt"
gui_row "log tail 200k -> 100 shown" log_tail "$data/log200k.txt"
