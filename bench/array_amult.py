# array_amult: amult of 1000 slices of 50 x 50 by 1000 slices of 50 x 50,
# the mean of 25 products after one that warms up (np.matmul on the stacks).
import time

import numpy as np

reps = 25
a = np.resize(np.arange(997) * 0.001, (1000, 50, 50))
b = np.resize(1 + np.arange(991) * 0.002, (1000, 50, 50))
c = np.matmul(a, b)
t0 = time.perf_counter()
for _ in range(reps):
    c = np.matmul(a, b)
t1 = time.perf_counter()
print("array_amult %.6f" % ((t1 - t0) / reps))
