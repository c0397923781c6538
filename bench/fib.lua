-- fib: the recursive Fibonacci number fib(27), 40 times.
-- The clock: bench_clock.lua beside this file.
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local f
local t0 = clock()
for r = 1, 40 do f = fib(27) end
local t1 = clock()
assert(f == 196418)
print(string.format("fib %.6f", t1 - t0))
