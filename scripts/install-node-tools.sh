#!/bin/sh
# Installs the npm packages the editor tests use into tests/editors/node_modules (never
# globally), at the versions pinned in tests/editors/package.json.
set -eu
cd "$(dirname "$0")/../tests/editors"
if ! command -v npm >/dev/null 2>&1; then
    echo "install-node-tools: npm is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
npm install --no-package-lock --no-audit --no-fund
