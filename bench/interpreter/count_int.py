# SPDX-License-Identifier: MIT
# For reference: the counter compared as a number, which neither the script nor tclsh does.
a = 0
while True:
    a += 1
    if a == 1000000:
        break
