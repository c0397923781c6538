-- str_loops: the twins of bench/str_loops.ov's loops, each printed as
-- "str_loops_KEY SECONDS", with the same pass counts and checks.
-- The clock: bench_clock.lua beside this file.
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local function check(what, ok)
  if not ok then print("str_loops_" .. what .. ": wrong result"); os.exit(1) end
end
local function timed(what, t0)
  print(string.format("str_loops_%s %.6f", what, clock() - t0))
end

local keys = {}
for j = 1, 100 do keys[j] = "key" .. j end
local function keyof(i) return keys[i % 100 + 1] end
local function is_hit(a, b) if a == b then return 1 else return 0 end end
local n = 2e7
local t0 = clock()
local c = 0
for i = 1, n do c = c + is_hit(keyof(i), "key77") end
timed("hit_calls", t0)
check("hit_calls", c == n / 100)

local t = string.rep("abcdefghijklmnopqrstuvw", 4000)
local len = #t
t0 = clock()
c = 0
for r = 1, 250 do
  local i = 0
  while i < len do
    i = i + 1
    if string.sub(t, i, i) == "a" then c = c + 1 end
  end
end
timed("char_scan", t0)
check("char_scan", c == 250 * 4000)
