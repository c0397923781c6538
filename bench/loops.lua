-- loops: the twins of bench/loops.ov's loop bodies, each timed on its own and
-- printed as "loops_KEY SECONDS", with the same pass counts. The top level's
-- variables are locals (Orvik's top level keeps its variables in a table of
-- its own; Lua's locals are its fastest), but for the loop on a global.
-- The clock: bench_clock.lua beside this file.
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local function show(key, t0)
  print(string.format("loops_%s %.6f", key, clock() - t0))
end

local n, t0, s, c, h, u, x, y, k, v

n = 7e7
t0 = clock()
s = 0
for i = 1, n do
  s = s + i * 0.5 + 1
end
show("acc_const", t0)
assert(s == 0.25 * n * (n + 1) + n)

n = 8e7
t0 = clock()
s, c = 0, 0
for i = 1, n do
  s = s + i * 0.5
  c = c + 1
end
show("acc_count", t0)
assert(s == 0.25 * n * (n + 1) and c == n)

n = 1e8
h = 0.5
t0 = clock()
s = 0
for i = 1, n do
  s = s + i * h
end
show("acc_var", t0)
assert(s == 0.25 * n * (n + 1))

n = 1e8
t0 = clock()
s = 0
for i = 1, n do
  u = i * 0.5
  s = s + u
end
show("acc_temp", t0)
assert(s == 0.25 * n * (n + 1))

local function local_loop(n)
  local s, c = 0, 0
  for i = 1, n do
    s = s + i * 0.5
    c = c + 1
  end
  return s + c
end
n = 8e7
t0 = clock()
s = local_loop(n)
show("locals", t0)
assert(s == 0.25 * n * (n + 1) + n)

local function global_loop(n)
  g, gc = 0, 0
  for i = 1, n do
    g = g + i * 0.5
    gc = gc + 1
  end
end
n = 5e7
t0 = clock()
global_loop(n)
show("globals", t0)
assert(g == 0.25 * n * (n + 1) and gc == n)

n = 1e8
x = {}
for j = 1, 100 do x[j] = j end
t0 = clock()
for i = 1, n do
  y = x[5]
end
show("index_read", t0)
assert(y == 5)

n = 8e7
x = {}
for j = 1, 100 do x[j] = 0 end
t0 = clock()
for i = 1, n do
  x[5] = x[5] + i
end
show("index_update", t0)
assert(x[5] == 0.5 * n * (n + 1))

n = 8e7
x = {}
for j = 1, 100000 do x[j] = 0 end
t0 = clock()
for i = 1, n do
  x[5] = x[5] + i
end
show("index_update_big", t0)
assert(x[5] == 0.5 * n * (n + 1))

n = 2e7
x = {}
for j = 1, 100 do x[j] = 0 end
t0 = clock()
for i = 1, n do
  k = (i % 100) + 1
  x[k] = x[k] + i
end
show("index_computed", t0)
s = 0
for j = 1, 100 do s = s + x[j] end
assert(s == 0.5 * n * (n + 1) and k == 1)

n = 7e7
t0 = clock()
for i = 1, n do
  v = (i * 7919) % 1000
end
show("mod", t0)
assert(v == (n * 7919) % 1000)

n = 1e8
t0 = clock()
for i = 1, n do
  y = 7 % 3
end
show("mod_const", t0)
assert(y == 1)

n = 1e8
t0 = clock()
for i = 1, n do
  y = i / 3
end
show("div", t0)
assert(y == n / 3)

n = 5e7
t0 = clock()
s, c = 0, 0
for i = 1, n do
  if i % 3 == 0 then
    c = c + 1
  else
    s = s + i
  end
end
show("if_else", t0)
assert(c == math.floor(n / 3) and s == 0.5 * n * (n + 1) - 3 * c * (c + 1) / 2)

n = 7e7
t0 = clock()
k, s = 0, 0
while k < n do
  k = k + 1
  s = s + k * 0.5
end
show("do_while", t0)
assert(s == 0.25 * n * (n + 1))

n = 1e8
t0 = clock()
k = 0
repeat
  k = k + 1
until k >= n
show("do_until", t0)
assert(k == n)

local t
t0 = clock()
for r = 1, 200000 do
  t = ""
  for i = 1, 100 do
    t = t .. "ab"
  end
end
show("string_append", t0)
assert(#t == 200)

t0 = clock()
s = 0
for i = 1, 10000 do
  for j = 1, 10000 do
    s = s + i * j
  end
end
show("nested", t0)
assert(s == (0.5 * 10000 * 10001) ^ 2)

local function f1(a) return a + 1 end
local function f2(a, b) return a + b end
local function f3(a, b, c) return a + b * c end
local function f4(a, b, c, d) return a + b * c - d end
n = 4.5e7
t0 = clock()
for i = 1, n do
  s = f1(i)
end
show("call1", t0)
assert(s == n + 1)

t0 = clock()
s = 0
for i = 1, n do
  s = f2(s, i)
end
show("call2", t0)
assert(s == 0.5 * n * (n + 1))

t0 = clock()
s = 0
for i = 1, n do
  s = f3(s, i, 2)
end
show("call3", t0)
assert(s == n * (n + 1))

t0 = clock()
s = 0
for i = 1, n do
  s = f4(s, i, 2, 1)
end
show("call4", t0)
assert(s == n * (n + 1) - n)

n = 8e6
v = {}
for j = 1, n + 9 do v[j] = j end
t0 = clock()
s = 0
for i = 1, n do
  local t = 0
  for j = i, i + 9 do t = t + v[j] end
  s = s + t
end
show("range_sum", t0)
assert(s == 5 * n * (n + 1) + 45 * n)
