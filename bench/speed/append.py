# SPDX-License-Identifier: MIT
# Benchmark: argv 1 rounds of ten appends of one character to a string.
import sys


def main(rounds):
    a = ""
    n = 0
    while n < rounds:
        a += "x"; a += "x"; a += "x"; a += "x"; a += "x"
        a += "x"; a += "x"; a += "x"; a += "x"; a += "x"
        n += 1
    print(len(a))


main(int(sys.argv[1]))
