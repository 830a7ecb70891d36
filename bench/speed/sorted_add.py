# SPDX-License-Identifier: MIT
# Benchmark: argv 1 items (each twice, in two cases) sorted case-insensitively without duplicates.
import sys


def main(n):
    items = {}
    for i in range(n):
        for item in ("Key%d" % (n - i), "key%d" % (n - i)):
            items.setdefault(item.casefold(), item)
    ordered = sorted(items.items())
    print(len(ordered), ordered[0][1])


main(int(sys.argv[1]))
