# matmul: the mean time of one product of two 2000 x 2000 real matrices
# over twenty products, after one product that warms the library up.
import time

import numpy as np

reps = 20
rng = np.random.default_rng(1)
x = rng.random((2000, 2000))
y = rng.random((2000, 2000))
z = x @ y
t0 = time.perf_counter()
for _ in range(reps):
    z = x @ y
t1 = time.perf_counter()
print("matmul %.6f" % ((t1 - t0) / reps))
