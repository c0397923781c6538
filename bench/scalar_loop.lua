-- scalar_loop: a counted loop of 10^8 passes accumulating s = s + i*0.5.
-- The clock: bench_clock.lua beside this file.
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local n = 100000000
local s = 0.0
local t0 = clock()
for i = 1, n do
  s = s + i * 0.5
end
local t1 = clock()
print(string.format("scalar_loop %.6f", t1 - t0))
