-- loop_two: a counted loop of 10^8 passes of two accumulations, s = s + i*0.5
-- and u = u + i.
-- The clock: bench_clock.lua beside this file.
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local n = 100000000
local s, u = 0.0, 0.0
local t0 = clock()
for i = 1, n do
  s = s + i * 0.5
  u = u + i
end
local t1 = clock()
assert(s == 2500000025000000 and u == 5000000050000000)
print(string.format("loop_two %.6f", t1 - t0))
