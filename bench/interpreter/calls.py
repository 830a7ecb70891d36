# SPDX-License-Identifier: MIT
# calls.gvc in python3: a counting loop whose middle line makes five built-in calls.
def calls():
    n = 0
    while True:
        n += 1
        x = (str(len(str(n))) + "ab".upper() + str("abc".find("b") + 1) + "abcdef"[1:4]
             + ("1" if str(n) == "7" else ""))
        if n == 1000000:
            break
    return x


calls()
