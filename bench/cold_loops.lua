-- cold_loops: the twins of bench/cold_loops.ov's loops, each timed on its
-- own and printed as "cold_loops_KEY SECONDS", with the same pass counts.
-- The top level's variables are locals (Lua's fastest). The clock:
-- bench_clock.lua beside this file.
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local function show(key, t0)
  print(string.format("cold_loops_%s %.6f", key, clock() - t0))
end

local n, lim, t0, k, s, m

-- The sum of k % d for k from 1 to n.
local function sum_mod(n, d)
  local r = n % d
  return (n - r) / d * (d - 1) * d / 2 + r * (r + 1) / 2
end

n = 4e7
lim = 1e12
t0 = clock()
k, s = 0, 0
while k < n and s < lim do
  k = k + 1
  s = s + k % 7
end
show("and_first", t0)
assert(s == sum_mod(n, 7) and k == n)

t0 = clock()
k, s = 0, 0
while k < n and s < lim do
  k = k + 1
  s = s + k % 7
end
show("and_again", t0)
assert(s == sum_mod(n, 7) and k == n)

n = 4e7
t0 = clock()
k, s = 0, 0
repeat
  k = k + 1
  s = s + k % 5
until k >= n or s >= lim
show("or_until", t0)
assert(s == sum_mod(n, 5) and k == n)

n = 4e7
t0 = clock()
k, s, m = 17 % 17, 0, 3 % 4
while k < n and s < lim do
  k = k + 1
  s = s + k % m
end
show("remainder_start", t0)
assert(s == sum_mod(n, 3) and k == n)

local function local_loop(n, lim)
  local k, s, c = 0, 0, 0
  while k < n or c < 0 do
    k = k + 1
    if k % 3 == 0 then
      s = s + k
    end
  end
  return s
end
n = 3e7
t0 = clock()
s = local_loop(n, lim)
show("locals", t0)
assert(s == 3 * (n / 3) * (n / 3 + 1) / 2)
