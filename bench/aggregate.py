# aggregate: the mean time of the group sums of 10^7 rows in 1000 groups
# (a key column of whole numbers 0 .. 999 beside a column of normal
# numbers), 5 rounds, after one small round; the sums checked against the
# column's sum.
# peer: pandas
import time

import numpy as np
import pandas as pd

n = 10_000_000
rng = np.random.default_rng(1)
df = pd.DataFrame({"k": np.floor(rng.random(n) * 1000), "v": rng.standard_normal(n)})
a = df[:100].groupby("k").sum()
reps = 5
t0 = time.perf_counter()
for _ in range(reps):
    a = df.groupby("k").sum()
t1 = time.perf_counter()
assert len(a) == 1000 and abs(a.v.sum() - df.v.sum()) < 1e-6
print("aggregate_sum %.6f" % ((t1 - t0) / reps))
