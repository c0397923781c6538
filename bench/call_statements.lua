-- call_statements: the twins of bench/call_statements.ov's loops, each timed
-- on its own and printed as "call_statements_KEY SECONDS", with the same pass
-- counts.
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local function show(key, t0)
  print(string.format("call_statements_%s %.6f", key, clock() - t0))
end
cnt = 0
local function kw(s)
  local n = #s
  cnt = cnt + n
end
local function five(a, b)
  local p, q, r, t, u
  p = a + b; q = a - b; r = p * q; t = r % 13; u = t + p
  return u
end
local function same(a, b)
  if a == b then return 1 else return 0 end
end
local function eight(a, b, c)
  local p, q, r, t, u, v, w, z
  p = a + b; q = a + c; r = p * q; t = r % 13; u = t + p
  v = u - c; w = v * 2; z = w + q
  return z
end
local function kw_loop(n)
  for i = 1, n do
    kw("alpha beta")
  end
end
local function five_loop(n)
  local s = 0
  for i = 1, n do
    s = s + five(i, 3)
  end
  return s
end
local function tlen(s) return #s end
local function same3(a, b, w)
  local r
  if a == b then r = 1 else r = 0 end
  return r * w
end
local function tlen_loop(n)
  local s = "the text of forty characters, a local!!"
  s = s .. "."
  local c = 0
  for i = 1, n do
    c = c + tlen(s)
  end
  return c
end
local function same3_loop(texts, n)
  local c = 0
  for i = 1, n do
    local k = i % 4 + 1
    c = c + same3(texts[k], "k3", 2)
  end
  return c
end

local n, t0, s, c

n = 3e7
t0 = clock()
for i = 1, n do
  kw("alpha beta")
end
show("keyword", t0)
assert(cnt == 10 * n)

n = 2e7
t0 = clock()
s = 0
for i = 1, n do
  s = s + five(i, 3)
end
show("five_locals", t0)
assert(s > 0)

n = 2e7
local sa = { "k1", "k2", "k3", "k4" }
t0 = clock()
c = 0
for i = 1, n do
  local k = i % 4 + 1
  c = c + same(sa[k], "k3")
end
show("same_text", t0)
assert(c == n / 4)

n = 2e7
cnt = 0
t0 = clock()
for i = 1, n do
  kw("the quick brown fox jumps over")
end
show("keyword_long", t0)
assert(cnt == 30 * n)

n = 3e7
cnt = 0
t0 = clock()
kw_loop(n)
show("keyword_in_proc", t0)
assert(cnt == 10 * n)

n = 1.5e7
t0 = clock()
s = 0
for i = 1, n do
  s = s + eight(i, 3, 2)
end
show("eight_locals", t0)
assert(s > 0)

n = 2e7
t0 = clock()
s = five_loop(n)
show("five_in_proc", t0)
assert(s > 0)

n = 2e7
local sb = { "key_number_1", "key_number_2", "key_number_3", "key_number_4" }
t0 = clock()
c = 0
for i = 1, n do
  local k = i % 4 + 1
  c = c + same(sb[k], "key_number_3")
end
show("same_long", t0)
assert(c == n / 4)

n = 1.5e7
t0 = clock()
c = 0
for i = 1, n do
  local k = i % 4 + 1
  c = c + same3(sa[k], "k3", 2)
end
show("same_three", t0)
assert(c == n / 2)

n = 1.5e7
w = 2
t0 = clock()
c = 0
for i = 1, n do
  local k = i % 4 + 1
  c = c + same3(sa[k], "k3", w)
end
show("same_three_weight", t0)
assert(c == n / 2)

n = 1.5e7
t0 = clock()
c = same3_loop(sa, n)
show("same_three_in_proc", t0)
assert(c == n / 2)

n = 1.5e7
t0 = clock()
c = 0
for i = 1, n do
  local k = i % 4 + 1
  c = c + same3(sb[k], "key_number_3", 2)
end
show("same_three_long", t0)
assert(c == n / 2)

n = 5e7
t0 = clock()
c = 0
for i = 1, n do
  c = c + tlen("alpha beta")
end
show("text_only", t0)
assert(c == 10 * n)

n = 3e7
g = "the text of forty characters, a global!"
g = g .. "."
t0 = clock()
c = 0
for i = 1, n do
  c = c + tlen(g)
end
show("text_only_global", t0)
assert(c == 40 * n)

n = 3e7
t0 = clock()
c = tlen_loop(n)
show("text_only_in_proc", t0)
assert(c == 40 * n)

n = 3e7
h = "abc"
h = h .. "d"
t0 = clock()
c = 0
for i = 1, n do
  c = c + tlen(h)
end
show("text_only_short", t0)
assert(c == 4 * n)

local function kw_once()
  kw("alpha beta")
end

n = 3e7
cnt = 0
t0 = clock()
for i = 1, n do
  kw("one two three")
end
show("keyword_three", t0)
assert(cnt == 13 * n)

n = 2e7
cnt = 0
t0 = clock()
for i = 1, n do
  kw_once()
end
show("keyword_nested", t0)
assert(cnt == 10 * n)

local function tlen_param_loop(t, n)
  local c = 0
  for i = 1, n do
    c = c + tlen(t)
  end
  return c
end

n = 3e7
t0 = clock()
c = tlen_param_loop(g, n)
show("text_only_param", t0)
assert(c == 40 * n)

n = 3e7
z = ""
t0 = clock()
c = 1
for i = 1, n do
  c = c + tlen(z)
end
show("text_only_empty", t0)
assert(c == 1)

local function plus(a, b) return a + b end

n = 3e7
t0 = clock()
c = 0
for i = 1, n do
  c = plus(c, i)
end
show("leaf_pair", t0)
assert(c == n * (n + 1) / 2)

local function tlen_kw_loop(n)
  local s = "abc"
  s = s .. "d"
  local c = 0
  for i = 1, n do
    c = c + tlen(s)
  end
  kw("alpha")
  return c
end

n = 3e7
cnt = 0
t0 = clock()
c = tlen_kw_loop(n)
show("text_only_kw_in_proc", t0)
assert(c == 4 * n and cnt == 5)
