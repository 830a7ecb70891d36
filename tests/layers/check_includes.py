#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Fails when a file includes a header of a layer its target may not see.

Every target compiles against the include trees of its own library and of what it links
(build/include_trees/<target>, see the top CMakeLists.txt). This reads the build's
compile_commands.json and follows each translation unit's project includes: an include
written "folder/name.h" must be found in the including file's own folder or in one of
the unit's include trees, exactly as the compiler will look. The report names the file,
the line, the header and the layers the unit may see, so an upward include is explained
before anyone reads a compiler error.
"""

import argparse
import json
import os
import re
import shlex
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def include_trees(command, tree_root):
    """The include folders of one compile command that are include trees."""
    words = shlex.split(command)
    folders = []
    for i, word in enumerate(words):
        folder = None
        if word in ("-I", "-isystem") and i + 1 < len(words):
            folder = words[i + 1]
        elif word.startswith("-I"):
            folder = word[2:]
        if folder and os.path.abspath(folder).startswith(tree_root + os.sep):
            folders.append(os.path.abspath(folder))
    return folders


def check_unit(source, trees, source_root, seen, problems):
    """Follows the project includes of source; records each one no tree holds."""
    pending = [source]
    while pending:
        path = pending.pop()
        if path in seen:
            continue
        seen.add(path)
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
        except OSError:
            continue
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(1)
            candidates = [os.path.join(os.path.dirname(path), name)]
            candidates += [os.path.join(tree, name) for tree in trees]
            found = next((c for c in candidates if os.path.exists(c)), None)
            if found is None:
                if "/" in name and not name.startswith("."):
                    layers = sorted({os.path.basename(t) for t in trees})
                    where = os.path.relpath(os.path.realpath(path), source_root)
                    problems.add(f"{where}:{number}: includes {name}, which this layer may not "
                                 f"see (it sees: {', '.join(layers) or 'nothing of ours'})")
                continue
            real = os.path.realpath(found)
            if real.startswith(source_root + os.sep):
                pending.append(real)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--source", required=True, help="the source root")
    args = parser.parse_args()
    source_root = os.path.realpath(args.source)
    tree_root = os.path.abspath(os.path.join(args.build, "include_trees"))
    with open(os.path.join(args.build, "compile_commands.json"), encoding="utf-8") as f:
        units = json.load(f)
    problems = set()
    checked = 0
    for unit in units:
        source = os.path.realpath(os.path.join(unit["directory"], unit["file"]))
        if not source.startswith(source_root + os.sep):
            continue  # generated files (moc, autogen)
        command = unit.get("command") or " ".join(shlex.quote(a) for a in unit["arguments"])
        check_unit(source, include_trees(command, tree_root), source_root, set(), problems)
        checked += 1
    if checked == 0:
        print("no translation unit of the source tree in compile_commands.json")
        return 1
    for problem in sorted(problems):
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) cross a layer upward or sideways")
        return 1
    print(f"{checked} translation units include only what their layers may see")
    return 0


if __name__ == "__main__":
    sys.exit(main())
