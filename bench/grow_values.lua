-- grow_values: the twins of bench/grow_values.ov's loops, each timed on its
-- own and printed as "grow_values_KEY SECONDS", with the same pass counts: a
-- table appended to (a[#a + 1] = v) for "|", "~" and "$|", rows of three
-- numbers for the matrix, and a table of pieces joined once for "$+".
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local function show(key, t0)
  print(string.format("grow_values_%s %.6f", key, clock() - t0))
end

local t0, a, m, w, sa, s

t0 = clock()
for r = 1, 100 do
  a = {}
  for i = 1, 100000 do a[#a + 1] = i * 0.5 end
end
show("column", t0)
assert(#a == 100000 and a[100000] == 50000)

t0 = clock()
for r = 1, 40 do
  m = { { 0, 0, 0 } }
  for i = 1, 50000 do m[#m + 1] = { i, i * 2, i * 3 } end
end
show("matrix_rows", t0)
assert(#m == 50001 and m[50001][3] == 150000)

local function column_local(n)
  local v = {}
  for i = 1, n do v[#v + 1] = i * 0.5 end
  return v
end
t0 = clock()
for r = 1, 100 do a = column_local(100000) end
show("column_in_proc", t0)
assert(#a == 100000 and a[1] == 0.5)

t0 = clock()
for r = 1, 100 do
  w = {}
  for i = 1, 100000 do w[#w + 1] = i end
end
show("row", t0)
assert(#w == 100000 and w[100000] == 100000)

t0 = clock()
for r = 1, 100 do
  sa = { "x" }
  for i = 1, 20000 do sa[#sa + 1] = "w" .. i end
end
show("texts", t0)
assert(#sa == 20001 and sa[20001] == "w20000")

t0 = clock()
for r = 1, 100 do
  sa = { "x" }
  for i = 1, 20000 do sa[#sa + 1] = "a longer text, of some forty characters " .. i end
end
show("long_texts", t0)
assert(#sa == 20001 and #sa[2] == 41)

local function texts_local(n)
  local v = { "x" }
  for i = 1, n do v[#v + 1] = "w" .. i end
  return v
end
t0 = clock()
for r = 1, 100 do sa = texts_local(20000) end
show("texts_in_proc", t0)
assert(#sa == 20001 and sa[2] == "w1")

-- (s = s .. x copies the string each time: the faithful twin of an append
-- in place is a table of the pieces, joined once.)
t0 = clock()
for r = 1, 40 do
  local parts = {}
  for i = 1, 100000 do parts[#parts + 1] = tostring(i % 10) end
  s = table.concat(parts)
end
show("string", t0)
assert(#s == 100000)
