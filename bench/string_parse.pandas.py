# string_parse: 10^5 texts of numbers (as "%.6f" writes them) in a pandas
# Series read back as numbers with pd.to_numeric, sixty times.
# peer: pandas
import time

import numpy as np
import pandas as pd

n = 100000
x = np.arange(1, n + 1) * 1.37 - 5000.25
t = pd.Series(["%.6f" % v for v in x])
t0 = time.perf_counter()
for r in range(60):
    y = pd.to_numeric(t)
t1 = time.perf_counter()
assert y.iloc[-1] == x[-1]
print("string_parse %.6f" % (t1 - t0))
