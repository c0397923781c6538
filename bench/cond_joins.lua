-- cond_joins: the twins of bench/cond_joins.ov's loops, each printed as
-- "cond_joins_KEY SECONDS", with the same pass counts and checks.
-- The clock: bench_clock.lua beside this file.
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local function check(what, ok)
  if not ok then print("cond_joins_" .. what .. ": wrong result"); os.exit(1) end
end
local function timed(what, t0)
  print(string.format("cond_joins_%s %.6f", what, clock() - t0))
end

local function or_loop(n)
  local i, s = 0, 0
  while i < n do
    i = i + 1
    if i % 3 == 0 or i % 5 == 0 then s = s + i end
  end
  return s
end
local n = 3e7
local t0 = clock()
local s = or_loop(n)
timed("or_first", t0)
check("or_first", s == 210000015000000)
t0 = clock()
s = or_loop(n)
timed("or_again", t0)
check("or_again", s == 210000015000000)

local function and_else(n)
  local j, t, u = 0, 0, 0
  while j < n do
    j = j + 1
    if j % 2 == 0 and t < 1e15 then t = t + j else u = u + 1 end
  end
  return t + u
end
n = 3e7
t0 = clock()
s = and_else(n)
timed("locals_and_else", t0)
check("locals_and_else", s == 225000015000000 + 15000000)

local m = 1000000
local x = {}
for i = 1, m do x[i] = (i * 7919 % 1000) / 1000 end
t0 = clock()
local c = 0
for r = 1, 30 do
  local i = 0
  while i < m do
    i = i + 1
    if x[i] > 0.25 and x[i] < 0.6 then c = c + 1 end
  end
end
timed("vector_and", t0)
check("vector_and", c == 30 * 349000)
