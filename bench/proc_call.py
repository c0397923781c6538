# proc_call: 3*10^7 calls of a function of two arguments, as a plain Python
# loop.
import time


def add2(a, b):
    return a + b


n = 3 * 10**7
s = 0.0
t0 = time.perf_counter()
for i in range(1, n + 1):
    s = add2(s, i)
t1 = time.perf_counter()
print("proc_call %.6f" % (t1 - t0))
