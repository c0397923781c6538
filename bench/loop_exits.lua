-- loop_exits: the twins of bench/loop_exits.ov's loops, each timed on its own
-- and printed as "loop_exits_KEY SECONDS", with the same pass counts (Lua has
-- no continue: a goto to the loop's end stands for it).
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local function show(key, t0)
  print(string.format("loop_exits_%s %.6f", key, clock() - t0))
end
local function sum_skipping(n, d)
  local m = math.floor(n / d)
  return n * (n + 1) / 2 - d * m * (m + 1) / 2
end

local n, t0, k, s

n = 7.5e7
t0 = clock()
k, s = 0, 0
while 1 do
  k = k + 1
  if k > n then break end
  if k % 3 == 0 then goto continue end
  s = s + k
  ::continue::
end
show("while_one", t0)
assert(s == sum_skipping(n, 3) and k == n + 1)

n = 6e7
t0 = clock()
k, s = 0, 0
repeat
  k = k + 1
  s = s + k % 5
  if s > 1e15 or k >= n then break end
until false
show("until_zero", t0)
assert(k == n and s == 2 * n)

n = 9e7
t0 = clock()
k, s = 0, 0
while k < 1e15 do
  k = k + 1
  if k > n then break end
  s = s + k * 0.5
end
show("while_compare", t0)
assert(s == 0.25 * n * (n + 1))

local function in_proc(n)
  local k, s = 0, 0
  while 1 do
    k = k + 1
    if k > n then break end
    if k % 3 == 0 then goto continue end
    s = s + k
    ::continue::
  end
  return s
end
n = 7.5e7
t0 = clock()
s = in_proc(n)
show("in_proc", t0)
assert(s == sum_skipping(n, 3))
