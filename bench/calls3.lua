-- calls3: twins of bench/calls3.ov's bodies, each printed as "calls3_KEY SECONDS".
-- The clock: bench_clock.lua beside this file.
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local function check(what, ok)
  if not ok then print("calls3_" .. what .. ": wrong result"); os.exit(1) end
end
local function timed(what, t0)
  print(string.format("calls3_%s %.6f", what, clock() - t0))
end
local function clamp(x, lo, hi)
  if x < lo then return lo end
  if x > hi then return hi end
  return x
end
local function tak(x, y, z)
  if y >= x then return z end
  return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y))
end
local function add2(a, b) return a + b end
local function mix3(a, b, c) return a * b + c end
local function twice(a) return a + a end
local function nest_in(s, i) return add2(add2(s, i), add2(i, 1)) end
local function mix_in(i, s) return mix3(i * 2 - 1, 0.5, s) end
local function nest_loop(n)
  local s = 0
  for i = 1, n do s = nest_in(s, i) end
  return s
end

local n = 30000000
local t0 = clock()
local s = 0
for i = 1, n do s = s + clamp(i % 100, 20, 80) end
timed("clamp", t0)
check("clamp", s == 4970 * n / 100)

t0 = clock()
local t
for r = 1, 20 do t = tak(24, 16, 8) end
timed("tak", t0)
check("tak", t == 9)

n = 10000000
t0 = clock()
s = 0
for i = 1, n do s = add2(add2(s, i), add2(i, 1)) end
timed("nested", t0)
check("nested", s == n * (n + 1) + n)

t0 = clock()
s = 0
for i = 1, n do s = s + twice(twice(i)) end
timed("nested_one", t0)
check("nested_one", s == 2 * n * (n + 1))

t0 = clock()
s = 0
for i = 1, n do s = nest_in(s, i) end
timed("nested_in_proc", t0)
check("nested_in_proc", s == n * (n + 1) + n)

n = 20000000
t0 = clock()
s = 0
for i = 1, n do s = mix3(i * 2 - 1, 0.5, s) end
timed("expr_args", t0)
check("expr_args", s == n * n / 2)

n = 10000000
t0 = clock()
s = 0
for i = 1, n do s = mix_in(i, s) end
timed("return_call_three", t0)
check("return_call_three", s == n * n / 2)

t0 = clock()
s = nest_loop(n)
timed("nested_proc_loop", t0)
check("nested_proc_loop", s == n * (n + 1) + n)
