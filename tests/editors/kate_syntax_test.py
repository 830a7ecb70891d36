#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The generated KSyntaxHighlighting definition (Kate's) run over a sample by the
framework's own command-line highlighter: the definition loads, *.gvc files select it,
and each line gets the formats it should. Exit 77 when the highlighter is not installed."""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

# (line, formats it must have, formats it must not have)
SAMPLE = [
    ('REM colours', {'Comment'}, {'Command'}),
    (':start', {'Label'}, {'Command'}),
    ('INFO Hello %A', {'Command', 'Variable'}, {'Comment'}),
    ('%B = @UPPER("a,b")', {'Variable', 'Function', 'String'}, {'Command'}),
    ('DIALOG CREATE,T,-1,0,200,100,EDIT(E1;10;10;;;x;PASSWORD)',
     {'Command', 'Element', 'Style', 'Number'}, set()),
    ('REMARK is no comment', set(), {'Comment', 'Command'}),
]
ANSI = re.compile(r'\x1b\[[0-9;]*[A-Za-z]')


def main():
    highlighter = shutil.which('kate-syntax-highlighter') or shutil.which('ksyntaxhighlighter5')
    if highlighter is None:
        print('SKIP: kate-syntax-highlighter is not installed (libkf5syntaxhighlighting-tools)')
        return 77
    definition = pathlib.Path(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        syntax = pathlib.Path(folder) / 'org.kde.syntax-highlighting' / 'syntax'
        syntax.mkdir(parents=True)
        shutil.copy(definition, syntax / definition.name)
        script = pathlib.Path(folder) / 'sample.gvc'
        script.write_text('\n'.join(line for line, _, _ in SAMPLE) + '\n', encoding='utf-8')
        env = dict(os.environ, XDG_DATA_DIRS=f'{folder}:/usr/share', XDG_DATA_HOME=folder,
                   QT_QPA_PLATFORM='offscreen', HOME=folder)
        listed = subprocess.run([highlighter, '--list'], env=env, capture_output=True, text=True,
                                timeout=60)
        if 'Visual Grovane' not in listed.stdout.splitlines():
            print(f'the definition was not loaded: {listed.stdout[-400:]} {listed.stderr}')
            return 1
        # No --syntax: the file's extension must select the definition.
        run = subprocess.run([highlighter, '-f', 'ansi', '--syntax-trace', 'format', str(script)],
                             env=env, capture_output=True, text=True, timeout=60)
    lines = [ANSI.sub('', line) for line in run.stdout.splitlines()]
    formats = formats_by_line(lines, [line for line, _, _ in SAMPLE])
    failures = []
    for (line, wanted, unwanted), found in zip(SAMPLE, formats):
        if not wanted <= found or found & unwanted:
            failures.append(f'{line!r}: formats {sorted(found)}, wanted {sorted(wanted)}, '
                            f'not {sorted(unwanted)}')
    for failure in failures:
        print(failure)
    print(f'{len(SAMPLE)} lines checked, {len(failures)} wrong')
    return 1 if failures else 0


def formats_by_line(output, sources):
    """The format names the trace prints under each source line."""
    result = []
    index = 0
    for number, source in enumerate(sources):
        while index < len(output) and output[index] != source:
            index += 1
        index += 1
        found = set()
        following = sources[number + 1] if number + 1 < len(sources) else None
        while index < len(output) and output[index] != following:
            found |= {word for word in re.split(r'[|\s]{2,}|\|', output[index]) if word.strip()}
            index += 1
        result.append({name.strip() for name in found})
    return result


if __name__ == '__main__':
    sys.exit(main())
