-- SPDX-License-Identifier: MIT
-- Benchmark: set arg 2 keys one by one in a table saved as an INI file to arg 1, then read
-- the file back and look each key up.
local path, count = arg[1], tonumber(arg[2])
local doc, order = {}, {}
for n = 0, count - 1 do
  local k = "key" .. n
  if doc[k] == nil then order[#order + 1] = k end
  doc[k] = "value" .. n
end
local f = assert(io.open(path, "w"))
f:write("[Bench]\n")
for _, k in ipairs(order) do f:write(k, "=", doc[k], "\n") end
f:close()
local back = {}
for line in io.lines(path) do
  local k, v = line:match("^([^=]+)=(.*)$")
  if k then back[k] = v end
end
local c = 0
for n = 0, count - 1 do if back["key" .. n] == "value" .. n then c = c + 1 end end
print(c)
