-- SPDX-License-Identifier: MIT
-- Benchmark: arg 1 rounds of ten appends of one character to a string.
local a, rounds = "", tonumber(arg[1])
for _ = 1, rounds do
  a = a .. "x"; a = a .. "x"; a = a .. "x"; a = a .. "x"; a = a .. "x"
  a = a .. "x"; a = a .. "x"; a = a .. "x"; a = a .. "x"; a = a .. "x"
end
print(#a)
