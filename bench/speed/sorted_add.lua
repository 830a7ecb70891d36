-- SPDX-License-Identifier: MIT
-- Benchmark: arg 1 items (each twice, in two cases) sorted case-insensitively without duplicates.
local n = tonumber(arg[1])
local seen, keys = {}, {}
for i = 0, n - 1 do
  for _, item in ipairs({"Key" .. (n - i), "key" .. (n - i)}) do
    local folded = item:lower()
    if not seen[folded] then seen[folded] = item; keys[#keys + 1] = folded end
  end
end
table.sort(keys)
print(#keys .. " " .. seen[keys[1]])
