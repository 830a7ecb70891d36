#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and starts the main program, the environment grovane,
# on the welcome example (or on the script given).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
TARGETS="grovane gvrun gvrun16 gvlaunch gvlaunch16 tool_programs environment_runtime help_collections" ./scripts/build.sh build
exec ./build/ide/grovane "${1:-examples/welcome.gvc}"
