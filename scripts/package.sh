#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Debian package in build-package/ (or the folder given as $1) and prints its path.
# Installs what is missing first, as the other scripts do.
#
# The package is built as Debian builds its own: with the compiler and linker flags of
# dpkg-buildflags (stack protector, _FORTIFY_SOURCE, full RELRO and BIND_NOW), and with
# SOURCE_DATE_EPOCH taken from the last commit, so that two builds of one commit give the
# same bytes.
set -eu
cd "$(dirname "$0")/.."
dir="${1:-build-package}"
./scripts/install-deps.sh >&2
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2>/dev/null || date +%s)"
fi
export SOURCE_DATE_EPOCH
DEB_BUILD_MAINT_OPTIONS="${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}"
export DEB_BUILD_MAINT_OPTIONS
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ./scripts/build.sh "$dir" \
    -DCMAKE_C_FLAGS="$CFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" \
    -DCMAKE_MODULE_LINKER_FLAGS="$LDFLAGS" -DGROVANE_TESTS=OFF -DGROVANE_SOURCE_TREE_PATHS=OFF >&2
cd "$dir"
cpack -G DEB >&2
ls -t "$PWD"/grovane_*.deb | head -n 1
