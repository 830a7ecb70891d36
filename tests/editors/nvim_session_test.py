#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""gvls under Neovim's built-in LSP client, headless: diagnostics, hover, completion and
a label's definition as the editor receives them. Exit 77 when nvim is not installed."""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

SCRIPT = 'INFO start\nGOTO done\nGOTO nowhere\n:done\nINFO %Q\n'


def main():
    gvls = os.path.abspath(sys.argv[1])
    nvim = shutil.which('nvim')
    if nvim is None:
        print('SKIP: nvim is not installed (scripts/install-deps.sh installs neovim)')
        return 77
    with tempfile.TemporaryDirectory() as folder:
        script = pathlib.Path(folder) / 'session.gvc'
        script.write_text(SCRIPT, encoding='utf-8')
        result_file = pathlib.Path(folder) / 'result.json'
        env = dict(os.environ, GVLS=gvls, GVLS_SCRIPT=str(script), GVLS_RESULT=str(result_file),
                   HOME=folder, XDG_CONFIG_HOME=folder, XDG_DATA_HOME=folder,
                   XDG_STATE_HOME=folder, XDG_CACHE_HOME=folder)
        lua = pathlib.Path(__file__).with_name('nvim_session.lua')
        run = subprocess.run([nvim, '--headless', '--clean', '-n', '-c', f'luafile {lua}'],
                             env=env, capture_output=True, text=True, timeout=60,
                             stdin=subprocess.DEVNULL)
        if not result_file.exists():
            print(f'nvim wrote no result: {run.stdout} {run.stderr}')
            return 1
        result = json.loads(result_file.read_text())
    print(json.dumps(result, indent=1)[:2000])
    problems = []
    errors = [d for d in result['diagnostics'] if d['severity'] == 1]
    if [d['line'] for d in errors] != [2] or 'Label not found' not in errors[0]['message']:
        problems.append('the error on line 3 is missing')
    if not any(d['severity'] == 2 and '%Q' in d['message'] for d in result['diagnostics']):
        problems.append('the warning about %Q is missing')
    if 'GOTO label' not in result['hover']:
        problems.append('hover on GOTO lacks its syntax line')
    for word in ('INFO', 'DONE', 'BUTTON'):
        if word not in result['completion']:
            problems.append(f'completion lacks {word}')
    if result['definition'] != 3:
        problems.append(f'definition of done is line {result["definition"]}, not 3')
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
