# SPDX-License-Identifier: MIT
# Benchmark: the lines of a file (argv 1) read into a list.
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    lines = f.read().splitlines()
print(len(lines))
