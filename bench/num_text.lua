-- num_text: numbers to text in a loop of 10^6 passes, one shape a key, as
-- Orvik's num_text.ov: string.format("%.0f") of the integers and ("%.3f") of
-- eighths for ftos, tostring of the integers and string.format("%.6g") of
-- the eighths for ntos (the same texts), string.format("%d") and ("%.3f")
-- for sprintf, and "x" .. string.format("%.0f") for the append. Each loop's
-- last text is checked.
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local n = 1000000
local format = string.format
local s
local function report(key, t0, t1, want)
  assert(s == want, key .. ": " .. s)
  print(format("num_text_%s %.6f", key, t1 - t0))
end
local t0 = clock()
for i = 1, n do s = format("%.0f", i) end
report("ftos_int", t0, clock(), "1000000")
t0 = clock()
for i = 1, n do s = format("%.3f", i / 8) end
report("ftos_dec", t0, clock(), "125000.000")
t0 = clock()
for i = 1, n do s = tostring(i) end
report("ntos_int", t0, clock(), "1000000")
t0 = clock()
for i = 1, n do s = format("%.6g", i / 8) end
report("ntos_dec", t0, clock(), "125000")
t0 = clock()
for i = 1, n do s = format("%d", i) end
report("sprintf_int", t0, clock(), "1000000")
t0 = clock()
for i = 1, n do s = format("%.3f", i / 8) end
report("sprintf_dec", t0, clock(), "125000.000")
t0 = clock()
for i = 1, n do s = "x" .. format("%.0f", i) end
report("append", t0, clock(), "x1000000")
