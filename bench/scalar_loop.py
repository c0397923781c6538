# scalar_loop: a counted loop of 10^8 passes accumulating s = s + i*0.5,
# as a plain Python loop.
import time

n = 10**8
s = 0.0
t0 = time.perf_counter()
for i in range(1, n + 1):
    s = s + i * 0.5
t1 = time.perf_counter()
print("scalar_loop %.6f" % (t1 - t0))
