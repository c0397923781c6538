# matmul: the mean time of one product of two 1000 x 1000 real matrices
# over ten products, after one product that warms the library up.
import time

import numpy as np

reps = 10
rng = np.random.default_rng(1)
x = rng.random((1000, 1000))
y = rng.random((1000, 1000))
z = x @ y
t0 = time.perf_counter()
for _ in range(reps):
    z = x @ y
t1 = time.perf_counter()
print("matmul %.6f" % ((t1 - t0) / reps))
