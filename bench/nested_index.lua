-- nested_index: x[i][j] = i + j over a 300 x 300 table of rows, then the sum
-- of its elements read back one by one, 250 times.
local n = 300
local x = {}
for i = 1, n do
  x[i] = {}
  for j = 1, n do x[i][j] = 0.0 end
end
local s = 0.0
local t0 = os.clock()
for r = 1, 250 do
  for i = 1, n do
    for j = 1, n do
      x[i][j] = i + j
    end
  end
  for i = 1, n do
    for j = 1, n do
      s = s + x[i][j]
    end
  end
end
local t1 = os.clock()
assert(s == 250 * n * n * (n + 1))
print(string.format("nested_index %.6f", t1 - t0))
