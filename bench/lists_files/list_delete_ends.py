# SPDX-License-Identifier: MIT
# Benchmark: read the lines of a 400,000-line file (argv 1), then delete the first or the
# last item (argv 2: FIRST or LAST) argv 3 times.
import sys


def main(source, where, count):
    with open(source, encoding="utf-8", newline=None) as f:
        items = f.read().splitlines()
    for _ in range(count):
        if where == "FIRST":
            del items[0]
        else:
            del items[-1]
    cursor = 0 if where == "FIRST" else len(items) - 1
    print(len(items), items[cursor])


main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
