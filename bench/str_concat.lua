-- str_concat: a string grown by 2*10^4 appends of a short string with ..,
-- 50 times (each append makes a new string, as Orvik's $+ does).
local t0 = os.clock()
local s
for r = 1, 50 do
  s = ""
  for i = 1, 20000 do
    s = s .. "ab"
  end
end
local t1 = os.clock()
assert(#s == 40000)
print(string.format("str_concat %.6f", t1 - t0))
