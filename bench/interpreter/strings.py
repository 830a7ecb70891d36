# SPDX-License-Identifier: MIT
s = "abcdefghijklmnopqrstuvwxyz0123456789"
t = 0
n = 0
while True:
    t = t + s.upper().find("XYZ") + 1 + len(s[2:-3])
    n += 1
    if n == 200000:
        break
