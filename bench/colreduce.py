# colreduce: the mean time of the column sums, means and standard deviations
# of one 10^6 x 10 random matrix, the three together, over five rounds after
# one small round.
import time

import numpy as np

reps = 5
rng = np.random.default_rng(1)
x = rng.random((1_000_000, 10))
w = rng.random((10, 10))
s, m, d = w.sum(axis=0), w.mean(axis=0), w.std(axis=0, ddof=1)
t0 = time.perf_counter()
for _ in range(reps):
    s = x.sum(axis=0)
    m = x.mean(axis=0)
    d = x.std(axis=0, ddof=1)
t1 = time.perf_counter()
print("colreduce %.6f" % ((t1 - t0) / reps))
