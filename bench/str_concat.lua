-- str_concat: a string grown by 2*10^4 appends of a short string with ..,
-- 1200 times (each append makes a new string; Orvik's $+ appends in place to a
-- string that its variable alone holds).
local t0 = os.clock()
local s
for r = 1, 1200 do
  s = ""
  for i = 1, 20000 do
    s = s .. "ab"
  end
end
local t1 = os.clock()
assert(#s == 40000)
print(string.format("str_concat %.6f", t1 - t0))
