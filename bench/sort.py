# sort: the mean time of one sort of 10^7 uniform random numbers held in one
# column over five sorts of the same unsorted column, after one small sort.
import time

import numpy as np

reps = 5
rng = np.random.default_rng(1)
x = rng.random(10_000_000)
y = np.sort(rng.random(10))
t0 = time.perf_counter()
for _ in range(reps):
    y = np.sort(x)
t1 = time.perf_counter()
print("sort %.6f" % ((t1 - t0) / reps))
