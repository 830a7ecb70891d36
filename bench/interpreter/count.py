# SPDX-License-Identifier: MIT
# The script's counter is text and @EQUAL compares texts, as tclsh's eq does: the loop
# adds one and compares the counter's text.
a = 0
while True:
    a += 1
    if str(a) == "1000000":
        break
