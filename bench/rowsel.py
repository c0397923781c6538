# rowsel: the mean time of selif and of delif of a 10^6 x 5 random matrix by
# a flag of its first column against 0.5, the flag included (60 rounds each),
# after one small round; the two results make up the matrix's row count.
import time

import numpy as np

m = np.random.default_rng(1).random((1_000_000, 5))
s = m[:10][m[:10, 0] > 0.5]
reps = 60
t0 = time.perf_counter()
for _ in range(reps):
    s = m[m[:, 0] > 0.5]
t1 = time.perf_counter()
for _ in range(reps):
    d = m[~(m[:, 0] > 0.5)]
t2 = time.perf_counter()
assert len(s) + len(d) == len(m) and s[:, 0].min() > 0.5 and d[:, 0].max() <= 0.5
print("rowsel_selif %.6f" % ((t1 - t0) / reps))
print("rowsel_delif %.6f" % ((t2 - t1) / reps))
