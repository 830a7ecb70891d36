# SPDX-License-Identifier: MIT
# Benchmark: $1 rounds of ten appends of one character to a variable.
a=""
for ((n = 0; n < $1; n++)); do
    a+=x; a+=x; a+=x; a+=x; a+=x
    a+=x; a+=x; a+=x; a+=x; a+=x
done
echo "${#a}"
