#!/bin/sh
# SPDX-License-Identifier: MIT
# The registry benchmark: gvrun's REGISTRY WRITE and @REGREAD (bench/registry.gvc) beside
# the same work in tclsh with the sqlite3 package and in python3 with its sqlite3 module,
# each write its own transaction. Builds gvrun in Release mode (build-release/), runs
# every side RUNS times (default 3) on a fresh database and prints the median wall time
# and the largest peak memory (/usr/bin/time -f "%e %M") of each, for the writes alone
# and for the writes followed by the reads. Never part of the tests.
#
#   bench/run_registry.sh [RUNS]
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
RUNS=${1:-3}
BUILD="$ROOT/build-release"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGROVANE_TESTS=OFF >/dev/null
ninja -C "$BUILD" -j2 gvrun >/dev/null
GVRUN="$BUILD/runtime/gvrun"

if ! echo 'package require sqlite3' | tclsh >/dev/null 2>&1; then
    echo "tclsh has no sqlite3 package: run scripts/install-deps.sh (libsqlite3-tcl)" >&2
    exit 1
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM

# run SIDE MODE: one run on a fresh database; prints "seconds KiB". MODE is "writes" or
# "all". The output of a full run must be the total length of the values read.
run() {
    side=$1
    mode=$2
    fresh="$WORK/run"
    rm -rf "$fresh"
    mkdir -p "$fresh/config"
    arg=""
    [ "$mode" = writes ] && arg=writes
    case $side in
        gvrun) set -- env XDG_CONFIG_HOME="$fresh/config" "$GVRUN" --console "$HERE/registry.gvc" $arg ;;
        tclsh) set -- tclsh "$HERE/registry.tcl" "$fresh/registry.sqlite" $arg ;;
        python3) set -- python3 "$HERE/registry.py" "$fresh/registry.sqlite" $arg ;;
    esac
    /usr/bin/time -f "%e %M" -o "$WORK/time" "$@" >"$WORK/out" </dev/null
    if [ "$mode" = all ] && [ "$(cat "$WORK/out")" != 1088895 ]; then
        echo "$side read back the wrong total: $(cat "$WORK/out")" >&2
        exit 1
    fi
    cat "$WORK/time"
}

# measure SIDE MODE: the median seconds and the largest peak KiB of RUNS runs.
measure() {
    : >"$WORK/runs"
    i=0
    while [ "$i" -lt "$RUNS" ]; do
        run "$1" "$2" >>"$WORK/runs"
        i=$((i + 1))
    done
    sort -n "$WORK/runs" | awk -v n="$RUNS" '
        { s[NR] = $1; if ($2 > m) m = $2 }
        END { printf "%.2f %d", (n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2), m }'
}

printf "%-32s %9s %9s   %9s %9s   %9s %9s\n" work "gvrun s" "peak KiB" "tclsh s" "peak KiB" \
    "python3 s" "peak KiB"
for mode in writes all; do
    case $mode in
        writes) label="100,000 writes" ;;
        all) label="100,000 writes + 100,000 reads" ;;
    esac
    g=$(measure gvrun $mode)
    t=$(measure tclsh $mode)
    p=$(measure python3 $mode)
    # shellcheck disable=SC2086
    printf "%-32s %9s %9s   %9s %9s   %9s %9s\n" "$label" $g $t $p
    if [ "$mode" = writes ]; then gw=${g% *}; fi
done
awk -v s="$gw" 'BEGIN { printf "gvrun: %.0f writes per second, one transaction each (target: 20000)\n", 100000 / s }'
