#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""gvrun --check over every script of the tree reports no error the run would not give.

The programs in examples/ and tools/ must check without errors. The docs' example blocks,
the script tests and the fixtures show mistakes on purpose: for every error the checker
reports there, the script run from that line (the lines above it emptied, labels kept)
must stop on that line with that code under gvrun --console.
"""
import argparse
import concurrent.futures
import os
import pathlib
import re
import subprocess
import sys
import tempfile

FINDING = re.compile(r'^(.*):(\d+):(\d+): (error|warning): (.*)$')
CODE = re.compile(r'\[(\d+)\]')


def check(gvrun, path):
    """The error findings of one file: a list of (line, code or None, text)."""
    run = subprocess.run([gvrun, '--check', str(path)], capture_output=True, text=True,
                         timeout=60)
    if run.returncode not in (0, 1):
        raise AssertionError(f'{path}: gvrun --check exit {run.returncode}: {run.stderr}')
    errors = []
    for line in run.stdout.splitlines():
        m = FINDING.match(line)
        if not m:
            raise AssertionError(f'{path}: not a finding: {line!r}')
        if m.group(4) == 'error':
            code = CODE.search(m.group(5))
            errors.append((int(m.group(2)), int(code.group(1)) if code else None, line))
    if (run.returncode == 1) != bool(errors):
        raise AssertionError(f'{path}: exit {run.returncode} with {len(errors)} errors')
    return errors


def doc_scripts(docs):
    """The example scripts of the docs: unlabelled code blocks outside Syntax sections
    that are neither a program's output nor a terminal session."""
    for page in sorted(docs.rglob('*.md')):
        section = ''
        previous = ''
        block = None
        fenced_other = False
        for text in page.read_text(encoding='utf-8').splitlines():
            if fenced_other:
                fenced_other = not text.startswith('```')
                continue
            if block is not None:
                if text.startswith('```'):
                    if is_script(block):
                        yield page, block
                    block = None
                else:
                    block.append(text)
                continue
            if text.startswith('#'):
                section = text.lstrip('#').strip().lower()
            if text.strip() == '```':
                if section != 'syntax' and not previous.lower().startswith('output'):
                    block = []
                continue
            if text.startswith('```'):
                fenced_other = True
                continue
            if text.strip():
                previous = text.strip()


def is_script(block):
    lines = [line for line in block if line.strip()]
    if not lines:
        return False
    first = lines[0].strip()
    # Terminal sessions and error reports are shown in blocks too.
    return not (first.startswith('$') or re.match(r'^\S+:\d+:', first))


def script_line(lines, line):
    """The line a run of the command on line (1-based) starts from: the DIALOG CREATE
    line whose description the line continues, or the line itself."""
    first = line
    while first > 1 and lines[first - 2].rstrip().endswith('-'):
        first -= 1
    return first


def run_from(gvrun, path, line, folder):
    """Runs the script from line on: every line above it that is not a label line is
    emptied, so line numbers and labels stay. Returns (line, code) of the error report,
    or None when the run ends without one."""
    lines = path.read_text(encoding='utf-8', errors='replace').splitlines()
    start = script_line(lines, line)
    cut = [text if text.startswith(':') or index >= start - 1 else ''
           for index, text in enumerate(lines)]
    copy = pathlib.Path(folder) / path.name
    copy.write_text('\n'.join(cut) + '\n', encoding='utf-8')
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen', LC_ALL='C.UTF-8')
    try:
        run = subprocess.run([gvrun, '--console', copy.name], cwd=folder, capture_output=True,
                             text=True, timeout=30, env=env, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None
    m = re.search(r':(\d+): error (\d+):', run.stderr)
    return (int(m.group(1)), int(m.group(2))) if m else None


def confirm(gvrun, path, errors):
    """The errors the run does not give, and how many it does give: the script run from the
    start of each command with errors must fail on one of their lines (a continuation line
    is reported as itself) with one of the codes found on that line."""
    lines = path.read_text(encoding='utf-8', errors='replace').splitlines()
    by_start = {}
    for line, code, text in errors:
        by_start.setdefault(script_line(lines, line), []).append((line, code, text))
    unconfirmed = []
    confirmed = 0
    for start, found in sorted(by_start.items()):
        with tempfile.TemporaryDirectory() as folder:
            report = run_from(gvrun, path, start, folder)
        codes = {(line, code) for line, code, _ in found}
        if report is None or report not in codes:
            unconfirmed += [f'{text}   (run from line {start}: {report})' for _, _, text in found]
        else:
            confirmed += len(found)
    return unconfirmed, confirmed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--gvrun', required=True)
    parser.add_argument('--source', required=True)
    args = parser.parse_args()
    args.gvrun = os.path.abspath(args.gvrun)
    root = pathlib.Path(args.source)
    failures = []
    checked = 0
    confirmed = 0

    # The programs the project ships check without errors.
    for path in sorted(root.glob('examples/**/*.gvc')) + sorted(root.glob('tools/**/*.gvc')):
        checked += 1
        failures += [f'{text}   (a shipped program)' for _, _, text in check(args.gvrun, path)]

    # Docs and tests show mistakes on purpose: each error must be one the run gives.
    scripts = sorted(root.glob('tests/scripts/**/*.gvc')) + \
        sorted(root.glob('tests/fixtures/**/*.gvc'))
    with tempfile.TemporaryDirectory() as folder:
        for number, (page, block) in enumerate(doc_scripts(root / 'docs')):
            path = pathlib.Path(folder) / f'{page.stem}_{number}.gvc'
            path.write_text('\n'.join(block) + '\n', encoding='utf-8')
            scripts.append(path)
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            def one(path):
                return confirm(args.gvrun, path, check(args.gvrun, path))
            for unconfirmed, count in pool.map(one, scripts):
                failures += unconfirmed
                confirmed += count
        checked += len(scripts)

    for failure in failures:
        print(failure)
    print(f'{checked} scripts checked, {confirmed} errors confirmed by running them, '
          f'{len(failures)} false errors')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
