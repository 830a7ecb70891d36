#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instructions executed by gvrun for each interpreter benchmark, counted by callgrind: a
# measure of the interpreter's work that the machine's load does not disturb.
#
#   bench/instruction_counts.sh path/to/gvrun
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
gvrun=$(realpath "${1:?usage: instruction_counts.sh GVRUN}")
command -v valgrind >/dev/null || { echo "instruction_counts: valgrind is missing" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$here/interpreter"
printf "%-18s %16s\n" "program" "instructions"
for script in count strings jumps_near jumps_far startup; do
    LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind \
        --callgrind-out-file="$out/$script.out" "$gvrun" --console "$script.gvc" \
        >/dev/null 2>"$out/$script.log"
    total=$(grep -E "^summary:|^totals:" "$out/$script.out" | head -1 | awk '{print $2}')
    printf "%-18s %16s\n" "$script" "$total"
done
