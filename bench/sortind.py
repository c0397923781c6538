# sortind: argsort and unique of 10^7 uniform random numbers, and the group
# means of a 10^6 x 10 matrix over 1000 groups keyed by its first column
# (unique with return_inverse, then bincount per column); the sum of the
# three times.
import time

import numpy as np

rng = np.random.default_rng(1)
x = rng.random(10_000_000)
g = np.column_stack([np.floor(rng.random(1_000_000) * 1000), rng.random((1_000_000, 9))])
t0 = time.perf_counter()
i = np.argsort(x, kind="stable")
u = np.unique(x)
keys, inv = np.unique(g[:, 0], return_inverse=True)
n = np.bincount(inv)
a = np.column_stack([keys] + [np.bincount(inv, weights=g[:, j]) / n for j in range(1, 10)])
t1 = time.perf_counter()
assert len(i) == 10_000_000 and a.shape == (1000, 10)
print("sortind %.6f" % (t1 - t0))
