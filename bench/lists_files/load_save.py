# SPDX-License-Identifier: MIT
# Benchmark: read the lines of a text file (argv 1), then write them to argv 2 when given.
import sys


def main(source, target):
    with open(source, encoding="utf-8", newline=None) as f:
        lines = f.read().splitlines()
    if target:
        with open(target, "w", encoding="utf-8", newline="\n") as f:
            for line in lines:
                f.write(line)
                f.write("\n")
    print(len(lines))


main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "")
