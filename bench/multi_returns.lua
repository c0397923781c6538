-- multi_returns: the twins of bench/multi_returns.ov's loops, each timed on
-- its own and printed as "multi_returns_KEY SECONDS", with the same pass
-- counts.
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local function show(key, t0)
  print(string.format("multi_returns_%s %.6f", key, clock() - t0))
end
local function dm(a, b) return math.floor(a / b), a % b end
local function named(a) return "n" .. string.format("%d", a), a * 2 end
local function three(a) return a + 1, "k" .. string.format("%d", a), a * a end
local longtext = string.rep("a", 1000)
local function piece(w) return string.sub(longtext, 1, w), w end
local function parts(a) return a % 10, math.floor(a / 10) % 10, a * 0.5 end

local n, t0, s, q, r, a, b, c, t, x, p, w

n = 1e7
t0 = clock()
s, q, r = 0, 0, 0
for i = 1, n do
  q, r = dm(i, 7)
  s = s + q + r
end
show("two", t0)
assert(q == math.floor(n / 7) and r == n % 7)

local function in_proc(n)
  local s, q, r = 0, 0, 0
  for i = 1, n do
    q, r = dm(i, 7)
    s = s + q - r
  end
  return s
end
t0 = clock()
s = in_proc(n)
show("in_proc", t0)
assert(s > 0)

n = 8e6
t0 = clock()
s, a, b, c = 0, 0, 0, 0
for i = 1, n do
  a, b, c = parts(i)
  s = s + a + b + c
end
show("three", t0)
assert(c == n * 0.5)

n = 2e6
t0 = clock()
c, t, x = 0, "", 0
for i = 1, n do
  t, x = named(i)
  c = c + #t + x
end
show("text", t0)
assert(t == "n2000000" and x == 2 * n)

local function text_in_proc(n)
  local c, t, x = 0, "", 0
  for i = 1, n do
    t, x = named(i)
    c = c + #t - x
  end
  return c + #t
end
t0 = clock()
c = text_in_proc(n)
show("text_in_proc", t0)
assert(c > -n * (n + 1) and c < -n * (n + 1) + 20 * n)

t0 = clock()
c, p, q = 0, 0, 0
for i = 1, n do
  p, t, q = three(i)
  c = c + p + #t + q
end
show("text_three", t0)
assert(t == "k2000000" and q == n * n)

t0 = clock()
c, w = 0, 0
for i = 1, n do
  t, w = piece(1000 * (i % 3 == 0 and 1 or 0) + (i % 3 == 1 and 1 or 0))
  c = c + #t + w
end
show("text_lengths", t0)
assert(c == 2 * (1000 * math.floor(n / 3) + math.floor((n + 2) / 3)))

local function cut(s, p, w) return string.sub(s, p, p + w - 1), p end
local function pieces_in_proc(n)
  local c, w, t = 0, 0, ""
  local s = ""
  for k = 65, 128 do s = s .. string.char(k) end
  for i = 1, n do
    t, w = cut(s, i % 50 + 1, 8)
    c = c + #t + w
  end
  return c
end
t0 = clock()
c = pieces_in_proc(n)
show("text_pieces_in_proc", t0)
assert(c == 8 * n + 50 * 51 / 2 * (n / 50))
