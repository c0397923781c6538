-- proc_call: 3*10^7 calls of a function of two arguments.
-- os.clock is the process's processor time: for this one-threaded loop it is
-- its elapsed time, and Lua has no finer wall clock of its own.
local function add2(a, b)
  return a + b
end
local n = 30000000
local s = 0.0
local t0 = os.clock()
for i = 1, n do
  s = add2(s, i)
end
local t1 = os.clock()
print(string.format("proc_call %.6f", t1 - t0))
