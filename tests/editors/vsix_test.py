#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The VS Code extension packaged by @vscode/vsce: the .vsix holds the generated grammar,
the language configuration, the client and its library, and contributes the language,
the grammar and the debugger that starts gvrun --dap. Exit 77 without the npm tools."""
import argparse
import json
import pathlib
import subprocess
import sys
import tempfile
import zipfile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--source', required=True)
    parser.add_argument('--grammar', required=True)
    args = parser.parse_args()
    source = pathlib.Path(args.source)
    tools = source / 'tests/editors/node_modules'
    extension = source / 'editors/vscode'
    if not (tools / '.bin/vsce').exists() or not (extension / 'node_modules').exists():
        print('SKIP: run scripts/install-node-tools.sh')
        return 77
    with tempfile.TemporaryDirectory() as folder:
        vsix = pathlib.Path(folder) / 'grovane.vsix'
        run = subprocess.run(['sh', str(extension / 'package_vsix.sh'), str(extension),
                              args.grammar, str(source / 'LICENSE'), str(tools),
                              str(pathlib.Path(folder) / 'stage'), str(vsix)],
                             capture_output=True, text=True, timeout=300)
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            return 1
        with zipfile.ZipFile(vsix) as archive:
            names = set(archive.namelist())
            manifest = json.loads(archive.read('extension/package.json'))
            grammar = json.loads(archive.read('extension/syntaxes/grovane.tmLanguage.json'))
    failures = []
    for name in ['extension/extension.js', 'extension/language-configuration.json',
                 'extension/syntaxes/grovane.tmLanguage.json',
                 'extension/node_modules/vscode-languageclient/package.json']:
        if name not in names:
            failures.append(f'{name} is not in the package')
    if grammar.get('scopeName') != 'source.grovane':
        failures.append('the grammar is not the generated one')
    contributes = manifest['contributes']
    if contributes['languages'][0]['extensions'][0] != '.gvc':
        failures.append('the language is not tied to .gvc')
    debugger = contributes['debuggers'][0]
    if debugger['type'] != 'grovane' or debugger['args'] != ['--dap']:
        failures.append(f'the debugger is {debugger}')
    for failure in failures:
        print(failure)
    print(f'{len(names)} files in the package, {len(failures)} problems')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
