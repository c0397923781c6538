-- struct_members: the twins of bench/struct_members.ov's loops, each timed on
-- its own and printed as "struct_members_KEY SECONDS", with tables of the
-- same fields for the structures and the same pass counts and checks.
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local function show(key, t0)
  print(string.format("struct_members_%s %.6f", key, clock() - t0))
end
local function check(what, ok)
  if not ok then print("struct_members_" .. what .. ": wrong result"); os.exit(1) end
end
local function sum_mod7(n)
  local m = math.floor(n / 7)
  local r = n - 7 * m
  return 21 * m + r * (r + 1) / 2
end

local function local_updates(n)
  local w = { x = 0, y = 0, n = 0 }
  for i = 1, n do
    w.x = w.x + i * 0.5
    w.y = w.y + i % 7
    w.n = w.n + 1
  end
  return w.x + w.y + w.n
end
local function param_updates(p, n)
  local r = { x = p.x, y = p.y, n = p.n }
  for i = 1, n do
    r.x = r.x + i * 0.5
    r.y = r.y + i % 7
    r.n = r.n + 1
  end
  return r.x + r.y + r.n
end

local function param_read(p, n)
  local r = { x = p.x, y = p.y, n = p.n }
  local s = 0
  for i = 1, n do
    s = s + r.x
  end
  return s
end
local function local_scaled_read(n)
  local w = { x = 0.25, y = 0, n = 0 }
  local s = 0
  for i = 1, n do
    s = s - w.x * 2
  end
  return s
end

-- A global table, as the Orvik structure is a global.
p = { x = 0, y = 0, n = 0 }
local n = 1.2e7
local t0 = clock()
for i = 1, n do
  p.x = p.x + i * 0.5
  p.y = p.y + i % 7
  p.n = p.n + 1
end
show("global", t0)
check("global", p.x == 0.25 * n * (n + 1) and p.y == sum_mod7(n) and p.n == n)

local want = 0.25 * n * (n + 1) + sum_mod7(n) + n
t0 = clock()
local got = local_updates(n)
show("local", t0)
check("local", got == want)

p.x, p.y, p.n = 0, 0, 0
t0 = clock()
got = param_updates(p, n)
show("param", t0)
check("param", got == want and p.x == 0 and p.n == 0)

n = 4e7
p.x = 0.5
t0 = clock()
local s = 0
for i = 1, n do
  s = s + p.x
end
show("read", t0)
check("read", s == 0.5 * n)

t0 = clock()
got = param_read(p, n)
show("param_read", t0)
check("param_read", got == 0.5 * n)

t0 = clock()
got = local_scaled_read(n)
show("local_scaled_read", t0)
check("local_scaled_read", got == -0.5 * n)
