#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs every test: once in the normal build and
# once in the AddressSanitizer + UndefinedBehaviorSanitizer build.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/install-node-tools.sh
jobs="$(nproc)"

./scripts/build.sh build
ctest --test-dir build --output-on-failure -j"$jobs"

BUILD_TYPE=Debug ./scripts/build.sh build-sanitize -DGROVANE_SANITIZE=ON
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
