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
