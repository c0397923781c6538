-- call_forms: the twins of bench/call_forms.ov's calls, each printed as
-- "call_forms_KEY SECONDS", with the same pass counts and checks.
-- The clock: bench_clock.lua beside this file.
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local function check(what, ok)
  if not ok then print("call_forms_" .. what .. ": wrong result"); os.exit(1) end
end
local function timed(what, t0)
  print(string.format("call_forms_%s %.6f", what, clock() - t0))
end

local function clamp3(v, lo, hi)
  local r
  if v < lo then r = lo elseif v > hi then r = hi else r = v end
  return r
end
local n = 2e7
local t0 = clock()
local s = 0
for i = 1, n do s = s + clamp3(i % 100, 20, 70) end
timed("local_branches", t0)
check("local_branches", s == 4725 * n / 100)

local function rsum(x, lo, hi)
  if hi - lo < 64 then
    local t = 0
    for j = lo, hi do t = t + x[j] end
    return t
  end
  local m = math.floor((lo + hi) / 2)
  return rsum(x, lo, m) + rsum(x, m + 1, hi)
end
local x = {}
for j = 1, 1000000 do x[j] = j % 10 end
t0 = clock()
s = 0
for r = 1, 50 do s = s + rsum(x, 1, 1000000) end
timed("vector_recursion", t0)
check("vector_recursion", s == 50 * 4500000)

local function add3(a, b, c) return a + b + c end
n = 1.5e7
t0 = clock()
s = 0
for i = 1, n do s = add3(add3(s, i, 0), 1, add3(i, -i, -1)) end
timed("calls_in_calls", t0)
check("calls_in_calls", s == n * (n + 1) / 2)

local function tak(x, y, z)
  if y < x then return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y)) end
  return z
end
t0 = clock()
s = 0
for r = 1, 800 do s = s + tak(18, 12, 6) end
timed("takeuchi", t0)
check("takeuchi", s == 800 * 7)

local function lin3(a, b, c) return a - b * 0.25 + c end
n = 2e7
t0 = clock()
s = 0
for i = 1, n do s = lin3(i * 0.5, s * 0.5, i % 7 + 1) end
timed("expression_arguments", t0)
check("expression_arguments", math.abs(s - 8888895.259256292) < 1e-6)

local function el(x, i) return x[i] * 2 end
x = {}
for j = 1, 1000 do x[j] = j / 7 end
n = 1e7
t0 = clock()
s = 0
for i = 1, n do s = s + el(x, i % 1000 + 1) end
timed("matrix_argument", t0)
check("matrix_argument", math.abs(s - 1430000000) < 1e-2)
