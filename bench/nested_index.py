# nested_index: x[i][j] = i + j over a 300 x 300 list of rows, then the sum
# of its elements read back one by one, 250 times (plain CPython lists).
import time

n = 300
x = [[0.0] * n for _ in range(n)]
s = 0.0
t0 = time.perf_counter()
for r in range(250):
    for i in range(1, n + 1):
        for j in range(1, n + 1):
            x[i - 1][j - 1] = i + j
    for i in range(1, n + 1):
        for j in range(1, n + 1):
            s = s + x[i - 1][j - 1]
t1 = time.perf_counter()
assert s == 250 * n * n * (n + 1)
print("nested_index %.6f" % (t1 - t0))
