# xty: x'y for a 10^6 x 10 x and a 10^6 x 10 y, the mean of 50 evaluations
# after one that warms up.
import time

import numpy as np

n = 10**6
reps = 50
rng = np.random.default_rng(1)
x = rng.random((n, 10))
y = rng.random((n, 10))
z = x.T @ y
t0 = time.perf_counter()
for _ in range(reps):
    z = x.T @ y
t1 = time.perf_counter()
print("xty %.6f" % ((t1 - t0) / reps))
