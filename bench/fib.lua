-- fib: the recursive Fibonacci number fib(27), 40 times.
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local f
local t0 = os.clock()
for r = 1, 40 do f = fib(27) end
local t1 = os.clock()
assert(f == 196418)
print(string.format("fib %.6f", t1 - t0))
