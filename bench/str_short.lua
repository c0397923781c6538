-- str_short: t = a .. b of two 8-character strings, 3*10^7 times (each a new
-- string of 16 characters, as Orvik's $+ gives).
local a, b = "abcdefgh", "ijklmnop"
local t = ""
local t0 = os.clock()
for i = 1, 30000000 do
  t = a .. b
end
local t1 = os.clock()
assert(t == "abcdefghijklmnop")
print(string.format("str_short %.6f", t1 - t0))
