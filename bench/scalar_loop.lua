-- scalar_loop: a counted loop of 10^8 passes accumulating s = s + i*0.5.
-- os.clock is the process's processor time: for this one-threaded loop it is
-- its elapsed time, and Lua has no finer wall clock of its own.
local n = 100000000
local s = 0.0
local t0 = os.clock()
for i = 1, n do
  s = s + i * 0.5
end
local t1 = os.clock()
print(string.format("scalar_loop %.6f", t1 - t0))
