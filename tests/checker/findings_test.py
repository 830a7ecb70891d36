#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""gvrun --check on small scripts: each finding at its place, with its severity and code,
and every error confirmed by running the script from that line under gvrun --console."""
import argparse
import os
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import tree_check_test as checking  # noqa: E402

# (name, script, expected findings as (line, 'error'|'warning', code or None, text in it)).
CASES = [
    ('label not found', 'INFO a\nGOTO nowhere\n:somewhere\n',
     [(2, 'error', 12, '"NOWHERE"')]),
    ('label found in any case', 'GOSUB Sub\nSTOP\n:SUB\nEXIT\n', []),
    ('indented label is not found', 'GOTO inner\n  :inner\nINFO x\n',
     [(1, 'error', 12, 'indented')]),
    ('label with a trailing blank', 'GOTO loop\n:loop \nINFO x\n',
     [(1, 'error', 12, 'blanks after its name')]),
    ('computed target is passed over', '%A = x\nGOTO %A\n:x\n', []),
    ('GOTO without a target', 'GOTO\n', [(1, 'error', 2, 'no label')]),
    ('label defined twice', ':a\nINFO x\n:A\nINFO y\nGOTO a\n',
     [(3, 'warning', None, 'defined again')]),
    ('invalid command', 'INFO a\nREMARK hello\n', [(2, 'error', 1, '"REMARK"')]),
    ('fragment inside another keyword', 'TOP\n', [(1, 'error', 1, '"TOP"')]),
    ('leading part and run-on word', 'GOT x\n:x\nSHIFTITLE\n',
     [(3, 'warning', None, 'taken as SHIFT')]),
    ('word with a % is passed over', 'INF%A x\n', []),
    ('unknown function', 'INFO @FOO(1)\n', [(1, 'error', 7, '"FOO"')]),
    ('function caught inside a keyword', 'INFO @RED(1)\n', [(1, 'error', 7, '"RED"')]),
    ('leading part selects a function', 'INFO @SUB(abc,2,1)@C(65)\n', []),
    ('name running on', 'INFO @SUMSUCC(1,2)\n', [(1, 'warning', None, 'calls @SUM')]),
    ('no bracket after the name', 'INFO @LEN\n', [(1, 'error', 8, '"("')]),
    ('line ends inside the arguments', 'INFO @LEN(abc\n', [(1, 'error', 24, '")"')]),
    ('required argument missing', 'INFO @ASC()\n', [(1, 'error', 11, 'argument 1')]),
    ('second required argument', '%A = @GREATER(1)\n', [(1, 'error', 11, 'argument 2')]),
    ('message function without text', 'IF @ASK()\nEND\n', [(1, 'error', 2, '@ASK')]),
    ('call in a quoted text is not one', 'INFO "@FOO(1)"\n', []),
    ('call in a parameter that may stay unread', 'INFO x,@FOO(1)\n',
     [(1, 'warning', 7, '"FOO"')]),
    ('function name made at run time', 'INFO @%A(1)\n', []),
    ('extension library functions', 'EXTERNAL lib.so\nINFO @FILESUM(x)\nFILESUM x\n',
     [(2, 'warning', 7, 'extension'), (3, 'warning', 1, 'extension')]),
    ('IF without END', '%A = 1\nIF %A\n  INFO x\n', [(2, 'warning', 9, 'condition is false')]),
    ('IF with an empty condition and no END', 'IF ""\n  INFO x\n',
     [(1, 'error', 9, 'empty')]),
    ('IF ELSE END pair', 'IF %A\n  INFO a\nELSE\n  INFO b\nEND\n%A = 1\n', []),
    ('nested IF pairs by counting', 'IF 1\n  IF 2\n  END\nELSE\nEND\n', []),
    ('ELSE without END', 'IF 1\n  INFO a\nELSE\n  INFO b\n', [(3, 'error', 9, 'no END')]),
    ('END that closes nothing', 'INFO a\nEND\n', [(2, 'warning', None, 'closes no IF')]),
    ('UNTIL in a script without REPEAT', 'UNTIL 1\n', [(1, 'error', 15, 'no REPEAT')]),
    ('UNTIL before its REPEAT', 'UNTIL 1\nREPEAT\nUNTIL 1\n',
     [(1, 'warning', 15, 'before this UNTIL')]),
    ('REPEAT without UNTIL', 'REPEAT\nINFO x\n', [(1, 'warning', None, 'no UNTIL')]),
    ('no WHILE command', 'WHILE 1\nWEND\n',
     [(1, 'error', 1, '"WHILE"'), (2, 'error', 1, '"WEND"')]),
    ('unreachable after STOP', 'INFO a\nSTOP\nREM gone\nINFO b\nINFO c\n:later\nINFO d\n',
     [(4, 'warning', None, 'never reached')]),
    ('END after GOTO is where a false IF resumes', '%A = 1\nIF %A\n  GOTO x\nEND\nINFO y\n:x\n', []),
    ('assignment word runs to the first blank', '%A=1\n', [(1, 'error', 6, '"%A=1"')]),
    ('variable never assigned', 'INFO %Q\n', [(1, 'warning', None, '%Q is read')]),
    ('variable assigned by PARSE', 'PARSE "%A;%B",1|2\nINFO %A%B\n', []),
    ('parameters are filled by the run', 'INFO %1\n', []),
    ('assignment without equals', '%A 5\n', [(1, 'error', 6, '"="')]),
    ('invalid variable name', '%0 = x\n', [(1, 'error', 5, '"%0"')]),
    ('INFO without text', 'INFO\n', [(1, 'error', 2, 'INFO')]),
    ('LOADTEXT lines are no commands', 'LIST 1,CREATE\nLIST 1,LOADTEXT\n"one\n"two\nINFO @COUNT(1)\n', []),
    ('element type', 'DIALOG CREATE,T,-1,0,200,100,-\n  BUTTON(B1;10;10;;;OK),-\n  FOO(X)\n',
     [(3, 'error', 14, '"FOO"')]),
    ('element name', 'DIALOG CREATE,T,-1,0,200,100,BUTTON(1B;10;10;;;OK)\n',
     [(1, 'error', 23, '"1B"')]),
    ('element names twice', 'DIALOG CREATE,T,-1,0,200,100,-\n  EDIT(E1),-\n  EDIT(e1)\n',
     [(3, 'error', 21, '"e1"')]),
    ('element style', 'DIALOG CREATE,T,-1,0,200,100,-\n  EDIT(E1;;;;;;BOLD)\n',
     [(2, 'error', 16, '"BOLD"')]),
    ('named style and keywords', 'DIALOG CREATE,T,-1,0,200,100,-\n  STYLE(BOLD;Arial;10;B),-\n'
     '  EDIT(E1;;;;;;bold;PASSWORD),-\n  BITMAP(P1;;;;;x.png;STR)\n', []),
    ('style defined twice', 'DIALOG CREATE,T,-1,0,200,100,STYLE(S1;;;;;;S1)\n',
     [(1, 'error', 3, '"S1"')]),
    ('DLGTYPE option', 'DIALOG CREATE,T,-1,0,200,100,DLGTYPE(NOMIN;BIG)\n',
     [(1, 'error', 14, '"BIG"')]),
    ('element made at run time is passed over',
     'DIALOG CREATE,T,-1,0,200,100,%E,-\n  BUTTON(B1)\n%E = TEXT(T1)\n', []),
    ('elements after an empty parameter are not built',
     'DIALOG CREATE,T,-1,0,200,100,,FOO(X)\n', []),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--gvrun', required=True)
    args = parser.parse_args()
    gvrun = os.path.abspath(args.gvrun)
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for number, (name, script, expected) in enumerate(CASES):
            path = pathlib.Path(folder) / f'case{number}.gvc'
            path.write_text(script, encoding='utf-8')
            run = subprocess.run([gvrun, '--check', str(path)], capture_output=True, text=True,
                                 timeout=30)
            found = []
            for line in run.stdout.splitlines():
                m = checking.FINDING.match(line)
                code = checking.CODE.search(m.group(5)) if m else None
                found.append((int(m.group(2)), m.group(4), int(code.group(1)) if code else None,
                              m.group(5)))
            problems = []
            if sorted(map(str, (f[:3] for f in found))) != sorted(map(str, (e[:3] for e in expected))):
                problems.append(f'findings {found}')
            for want in expected:
                if not any(f[:3] == want[:3] and want[3] in f[3] for f in found):
                    problems.append(f'no finding {want}')
            errors = any(e[1] == 'error' for e in expected)
            if run.returncode != (1 if errors else 0):
                problems.append(f'exit {run.returncode}')
            unconfirmed, _ = checking.confirm(
                gvrun, path, [(f[0], f[2], f[3]) for f in found if f[1] == 'error'])
            problems += unconfirmed
            if problems:
                failures.append(f'{name}: ' + '; '.join(problems))
    # An unreadable file is exit 2, and the other files are still checked.
    run = subprocess.run([gvrun, '--check', '/nonexistent/a.gvc', path], capture_output=True,
                         text=True, timeout=30)
    if run.returncode != 2 or 'cannot read /nonexistent/a.gvc' not in run.stderr:
        failures.append(f'unreadable file: exit {run.returncode}, {run.stderr!r}')
    for failure in failures:
        print(failure)
    print(f'{len(CASES)} cases, {len(failures)} failing')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
