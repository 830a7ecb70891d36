-- SPDX-License-Identifier: MIT
-- Benchmark: read the lines of a file (arg 1) one by one.
local count = 0
for _ in io.lines(arg[1]) do count = count + 1 end
print(count)
