# maxv: the element-wise maximum of two 10^7 x 1 columns, the mean of ten
# evaluations after one that warms up.
import time

import numpy as np

n = 10**7
reps = 10
rng = np.random.default_rng(1)
x = rng.random((n, 1))
y = rng.random((n, 1))
z = np.maximum(x, y)
t0 = time.perf_counter()
for _ in range(reps):
    z = np.maximum(x, y)
t1 = time.perf_counter()
print("maxv %.6f" % ((t1 - t0) / reps))
