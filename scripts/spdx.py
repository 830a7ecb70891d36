#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The licence line at the top of every source file of the tree.

  scripts/spdx.py --check   lists the source files without it (exit 1 when there are any)
  scripts/spdx.py --add     puts it into those files (after a #! line or an XML declaration)

Source files are the C, C++, Python, shell, CMake and JavaScript files under version control;
the tree's scripts, pages and data files are not."""
import os
import subprocess
import sys

LINE = "SPDX-License-Identifier: MIT"
COMMENTS = {
    ".c": "// ", ".cpp": "// ", ".h": "// ", ".js": "// ", ".ts": "// ", ".mjs": "// ",
    ".py": "# ", ".sh": "# ", ".cmake": "# ", ".supp": "# ", ".tcl": "# ", ".pl": "# ",
    ".lua": "-- ",
}
NAMES = {"CMakeLists.txt": "# "}


def comment_for(path):
    name = os.path.basename(path)
    if name in NAMES:
        return NAMES[name]
    base, ext = os.path.splitext(name)
    if ext == ".in":
        ext = os.path.splitext(base)[1]
    return COMMENTS.get(ext)


def sources(root):
    listed = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True,
                            check=True).stdout.decode().split("\0")
    for path in listed:
        if not path or "node_modules/" in path:
            continue
        full = os.path.join(root, path)
        if comment_for(path) and os.path.isfile(full) and not os.path.islink(full):
            yield path


def has_line(text):
    return LINE in "\n".join(text.splitlines()[:3])


def add(full, prefix):
    with open(full, encoding="utf-8") as f:
        text = f.read()
    lines = text.splitlines(keepends=True)
    at = 1 if lines and lines[0].startswith("#!") else 0
    lines.insert(at, prefix + LINE + "\n")
    with open(full, "w", encoding="utf-8") as f:
        f.write("".join(lines))


def main():
    found = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True,
                           cwd=os.path.dirname(os.path.abspath(__file__)))
    if found.returncode != 0:
        print("skipped: not a git checkout, so the tree's files are not known")
        return 77
    root = found.stdout.strip()
    mode = sys.argv[1] if len(sys.argv) > 1 else "--check"
    missing = []
    for path in sources(root):
        full = os.path.join(root, path)
        with open(full, encoding="utf-8", errors="replace") as f:
            if not has_line(f.read(4096)):
                missing.append(path)
    if mode == "--add":
        for path in missing:
            add(os.path.join(root, path), comment_for(path))
        print(f"added the licence line to {len(missing)} files")
        return 0
    for path in missing:
        print(f"{path}: no '{LINE}' line at its top")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
