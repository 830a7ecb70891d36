#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the npm packages of the editor packages and their tests into project-local
# folders (never globally), at the versions pinned in each package.json:
# tests/editors/node_modules (the test clients, the grammar tester, the .vsix packager)
# and editors/vscode/node_modules (what the VS Code extension carries).
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
if ! command -v npm >/dev/null 2>&1; then
    # The tests that need these packages then say so and skip.
    echo "install-node-tools: npm is not installed (scripts/install-deps.sh installs it);" \
         "the editor tests that need npm packages will be skipped" >&2
    exit 0
fi
for folder in tests/editors editors/vscode; do
    (cd "$root/$folder" && npm install --no-package-lock --no-audit --no-fund --loglevel=error)
done
