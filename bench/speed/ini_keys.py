# SPDX-License-Identifier: MIT
# Benchmark: set argv 2 keys one by one in a configparser document saved to argv 1, then
# read the file back and look each key up.
import configparser
import sys

path, count = sys.argv[1], int(sys.argv[2])
doc = configparser.ConfigParser(interpolation=None)
doc.optionxform = str
doc.add_section("Bench")
for n in range(count):
    doc.set("Bench", "key%d" % n, "value%d" % n)
with open(path, "w") as f:
    doc.write(f)
back = configparser.ConfigParser(interpolation=None)
back.optionxform = str
back.read(path)
print(sum(1 for n in range(count) if back.get("Bench", "key%d" % n) == "value%d" % n))
