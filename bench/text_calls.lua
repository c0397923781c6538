-- text_calls: the twins of bench/text_calls.ov's loops, each timed on its own
-- and printed as "text_calls_KEY SECONDS", with the same pass counts (ntos of
-- a whole number is its digits: string.format's "%d" here).
package.path = (arg[0]:match("^(.*/)") or "./") .. "?.lua;" .. package.path
local clock = require("bench_clock")
local function show(key, t0)
  print(string.format("text_calls_%s %.6f", key, clock() - t0))
end
local function ntos(x) return string.format("%d", x) end

local n, t0, c, t

n = 1e6
t0 = clock()
c = 0
for i = 1, n do
  t = string.format("%d:%.3f", i, i / 7) .. ntos(i)
  c = c + #t
end
show("sprintf_ntos", t0)
assert(t == "1000000:142857.143" .. ntos(n))

local function in_proc(n)
  local c = 0
  for i = 1, n do
    local t = ntos(i) .. "," .. ntos(i * 2)
    c = c + #t
  end
  return c
end
n = 1e6
t0 = clock()
c = in_proc(n)
show("ntos_in_proc", t0)
assert(c > 12 * n)

local f = os.tmpname()
n = 1e6
local fh = io.open(f, "w")
for i = 1, n / 1000 do
  for j = 1, 1000 do fh:write("line ", ntos(j), "\n") end
end
fh:close()
t0 = clock()
fh = io.open(f, "r")
c = 0
local m = 0
for l in fh:lines() do
  c = c + 1
  m = m + #l
end
fh:close()
show("fgetst_eof", t0)
assert(c == n)

t0 = clock()
fh = io.open(f, "r")
c, m = 0, 0
for l in fh:lines("L") do
  c = c + 1
  m = m + #l
end
fh:close()
show("fgetsa_one", t0)
assert(c == n)
-- Pieces of at most four bytes, each ending at a newline.
t0 = clock()
fh = io.open(f, "r")
c, m = 0, 0
for l in fh:lines("L") do
  for k = 1, #l, 4 do
    local piece = l:sub(k, k + 3)
    c = c + 1
    m = m + #piece
  end
end
fh:close()
show("fgets_length", t0)
assert(m == 8893000)

local function fgets_in_proc(f)
  local fh = io.open(f, "r")
  local c, m = 0, 0
  for l in fh:lines("L") do
    for k = 1, #l, 4 do
      local piece = l:sub(k, k + 3)
      c = c + 1
      m = m + #piece
    end
  end
  fh:close()
  return m
end
t0 = clock()
m = fgets_in_proc(f)
show("fgets_in_proc", t0)
assert(m == 8893000)
t0 = clock()
fh = io.open(f, "r")
m = 0
local l
for i = 1, 2e6 do
  l = fh:read(1)
  m = m + #l
end
fh:close()
show("fgets_one", t0)
os.remove(f)
assert(m == 2e6 and l == "n")
