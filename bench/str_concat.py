# str_concat: a string grown by 2*10^4 appends of a short string with +=,
# 1200 times (CPython extends the string in place when it holds the only
# reference).
import time

t0 = time.perf_counter()
for r in range(1200):
    s = ""
    for i in range(20000):
        s += "ab"
t1 = time.perf_counter()
assert len(s) == 40000
print("str_concat %.6f" % (t1 - t0))
