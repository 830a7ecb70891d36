#!/bin/sh
# SPDX-License-Identifier: MIT
# Packages the VS Code extension: SOURCE's files, the generated GRAMMAR and LICENSE are
# staged in STAGE with the extension's npm dependencies, then @vscode/vsce (from TOOLS,
# the project-local node_modules of tests/editors) writes VSIX.
# usage: package_vsix.sh SOURCE GRAMMAR LICENSE TOOLS STAGE VSIX
set -eu
source=$1 grammar=$2 license=$3 tools=$4 stage=$5 vsix=$6
if [ ! -x "$tools/.bin/vsce" ] || [ ! -d "$source/node_modules/vscode-languageclient" ]; then
    echo "package_vsix: run scripts/install-node-tools.sh first" >&2
    exit 1
fi
rm -rf "$stage"
mkdir -p "$stage/syntaxes"
cp "$source/package.json" "$source/extension.js" "$source/language-configuration.json" \
   "$source/README.md" "$stage/"
cp -R "$source/node_modules" "$stage/"
cp "$grammar" "$stage/syntaxes/grovane.tmLanguage.json"
cp "$license" "$stage/LICENSE"
cd "$stage"
"$tools/.bin/vsce" package --allow-missing-repository --skip-license --out "$vsix"
