# SPDX-License-Identifier: MIT
# Benchmark: list every file and folder below a folder, depth first, links not followed.
import os
import sys


def walk(folder, items):
    with os.scandir(folder) as entries:
        found = [(e.name, e.is_dir(follow_symlinks=False)) for e in entries
                 if not e.name.startswith(".")]
    for name, is_folder in found:
        path = folder + "/" + name
        items.append(path)
        if is_folder:
            walk(path, items)


items = []
walk(sys.argv[1], items)
print(len(items))
