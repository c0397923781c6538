-- while_if: a while loop of 5*10^7 passes counting the multiples of 3 with an
-- if on k % 3 == 0. os.clock is the process's processor time: for this
-- one-threaded loop it is its elapsed time.
local n = 50000000
local k = 0
local c = 0
local t0 = os.clock()
while k < n do
  k = k + 1
  if k % 3 == 0 then
    c = c + 1
  end
end
local t1 = os.clock()
assert(c == 16666666)
print(string.format("while_if %.6f", t1 - t0))
