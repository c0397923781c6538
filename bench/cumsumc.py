# cumsumc: the mean time of the cumulative column sums of one 10^7 x 1
# random column (20 rounds) and of one 1000 x 1000 random matrix (200
# rounds), after one small round; each result checked against its column
# sums.
import time

import numpy as np

rng = np.random.default_rng(1)
x = rng.standard_normal((10_000_000, 1))
w = rng.standard_normal((1000, 1000))
s = np.cumsum(w[:10], axis=0)
reps = 20
t0 = time.perf_counter()
for _ in range(reps):
    y = np.cumsum(x, axis=0)
t1 = time.perf_counter()
assert abs(y[-1, 0] - x.sum()) < 1e-6
print("cumsumc_column %.6f" % ((t1 - t0) / reps))
reps = 200
t0 = time.perf_counter()
for _ in range(reps):
    y = np.cumsum(w, axis=0)
t1 = time.perf_counter()
assert np.max(np.abs(y[-1] - w.sum(axis=0))) < 1e-9
print("cumsumc_matrix %.6f" % ((t1 - t0) / reps))
