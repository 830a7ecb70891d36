-- SPDX-License-Identifier: MIT
-- Benchmark: the lines of a file (arg 1) read into a table.
local lines = {}
for line in io.lines(arg[1]) do lines[#lines + 1] = line end
print(#lines)
