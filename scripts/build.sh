#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the project into build/ (or the folder given as $1, with further CMake options).
# TARGETS, when set, names the targets to build (all of them otherwise).
set -eu
cd "$(dirname "$0")/.."
dir="${1:-build}"
[ $# -gt 0 ] && shift
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
# shellcheck disable=SC2086
ninja -C "$dir" -j"$(nproc)" ${TARGETS:-}
