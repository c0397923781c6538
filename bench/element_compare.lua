-- element_compare: the twins of bench/element_compare.ov's loops, each timed
-- on its own and printed as "element_compare_KEY SECONDS", with the same pass
-- counts.
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local function show(key, t0)
  print(string.format("element_compare_%s %.6f", key, clock() - t0))
end

local sa = {}
for j = 1, 10 do sa[j] = "k" .. j end
local n, t0, c, i, k

n = 6e7
t0 = clock()
c, i = 0, 0
while i < n do
  i = i + 1
  k = i % 10 + 1
  if sa[k] == "k7" then c = c + 1 end
end
show("variable", t0)
assert(c == n / 10)

n = 6e6
t0 = clock()
c = 0
for r = 1, n do
  for j = 1, 10 do
    if sa[j] == "k3" then c = c + 1 end
  end
end
show("counter", t0)
assert(c == n)

local function misses(names, n)
  local c = 0
  for i = 1, n do
    local k = i % 10 + 1
    if names[k] ~= "a name of some length, 7" then c = c + 1 end
  end
  return c
end
local names = {}
for j = 1, 10 do names[j] = "a name of some length, " .. (j - 1) end
n = 5e7
t0 = clock()
c = misses(names, n)
show("in_proc", t0)
assert(c == n - n / 10)

local function hits(names, n)
  local c = 0
  for r = 1, n do
    for j = 1, 10 do
      if names[j] == "k3" then c = c + 1 end
    end
  end
  return c
end
n = 6e6
t0 = clock()
c = hits(sa, n)
show("counter_in_proc", t0)
assert(c == n)

local sl = {}
for j = 1, 10 do sl[j] = "key_number_" .. j end
n = 6e6
t0 = clock()
c = 0
for r = 1, n do
  for j = 1, 10 do
    if sl[j] == "key_number_3" then c = c + 1 end
  end
end
show("counter_long", t0)
assert(c == n)

local x = {}
for j = 1, 10 do x[j] = j end
n = 6e6
t0 = clock()
c = 0
for r = 1, n do
  for j = 1, 10 do
    if x[j] == 3 then c = c + 1 end
  end
end
show("counter_number", t0)
assert(c == n)

local function number_hits(x, n)
  local c = 0
  for r = 1, n do
    for j = 1, 10 do
      if x[j] == 3 then c = c + 1 end
    end
  end
  return c
end
n = 6e6
t0 = clock()
c = number_hits(x, n)
show("counter_number_in_proc", t0)
assert(c == n)
