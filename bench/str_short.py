# str_short: t = a + b of two 8-character strings, 3*10^7 times (plain
# CPython strings).
import time

a, b = "abcdefgh", "ijklmnop"
t = ""
t0 = time.perf_counter()
for i in range(30000000):
    t = a + b
t1 = time.perf_counter()
assert t == "abcdefghijklmnop"
print("str_short %.6f" % (t1 - t0))
