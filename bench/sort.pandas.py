# sort: the mean time of one sort of 10^7 uniform random numbers held in one
# column (a pandas Series, sort_values) over five sorts of the same unsorted
# column, after one small sort.
# peer: pandas
import time

import numpy as np
import pandas as pd

reps = 5
rng = np.random.default_rng(1)
x = pd.Series(rng.random(10_000_000))
y = pd.Series(rng.random(10)).sort_values()
t0 = time.perf_counter()
for _ in range(reps):
    y = x.sort_values(ignore_index=True)
t1 = time.perf_counter()
assert y.iloc[0] <= y.iloc[-1]
print("sort %.6f" % ((t1 - t0) / reps))
