#!/bin/sh
# Builds the Debian package in build/ (or the folder given as $1) and prints its path.
# Installs what is missing first, as the other scripts do.
set -eu
cd "$(dirname "$0")/.."
dir="${1:-build}"
./scripts/install-deps.sh >&2
./scripts/build.sh "$dir" >&2
cd "$dir"
cpack -G DEB >&2
ls -t "$PWD"/grovane_*.deb | head -n 1
