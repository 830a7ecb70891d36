# SPDX-License-Identifier: MIT
# Benchmark: read the lines of a file (argv 1) one by one, as a stream.
import sys

count = 0
with open(sys.argv[1], encoding="utf-8") as f:
    for line in f:
        count += 1
print(count)
