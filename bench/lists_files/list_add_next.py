# SPDX-License-Identifier: MIT
# Benchmark: append 1,000,000 short items to a list, then walk it with a cursor.
import sys


def main(n):
    items = []
    i = 0
    while i != n:
        items.append("item%d" % i)
        i += 1
    cursor = 0
    count = len(items)
    while cursor < count:
        a = items[cursor]
        cursor += 1
    print(len(items), cursor)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 1000000)
