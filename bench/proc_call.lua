-- proc_call: 3*10^7 calls of a function of two arguments.
-- The clock: bench_clock.lua beside this file.
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local function add2(a, b)
  return a + b
end
local n = 30000000
local s = 0.0
local t0 = clock()
for i = 1, n do
  s = add2(s, i)
end
local t1 = clock()
print(string.format("proc_call %.6f", t1 - t0))
