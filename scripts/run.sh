#!/bin/sh
# Installs what is missing, builds, and starts the main program on the welcome example.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
TARGETS=gvrun ./scripts/build.sh build
exec ./build/runtime/gvrun "${1:-examples/welcome.gvc}"
