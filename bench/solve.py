# solve: the system a x = b for a random 2000 x 2000 a and one right-hand
# side, the mean of ten solves after one that warms the library up.
import time

import numpy as np

n = 2000
reps = 10
rng = np.random.default_rng(1)
a = rng.random((n, n)) + n * np.eye(n)
b = rng.random((n, 1))
x = np.linalg.solve(a, b)
t0 = time.perf_counter()
for _ in range(reps):
    x = np.linalg.solve(a, b)
t1 = time.perf_counter()
print("solve %.6f" % ((t1 - t0) / reps))
# The same solve is the peer of bench/linsolve.ov (linsolve.py links here).
print("linsolve %.6f" % ((t1 - t0) / reps))
