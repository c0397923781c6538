# string_build: 10^5 numbers of a pandas Series formatted with "%.6f" into a
# Series of strings (map) and joined into one string (str.cat), forty times.
# peer: pandas
import time

import numpy as np
import pandas as pd

n = 100000
x = pd.Series(np.arange(1, n + 1) * 1.37 - 5000.25)
t0 = time.perf_counter()
for r in range(40):
    t = x.map("{:.6f},".format)
    s = t.str.cat()
t1 = time.perf_counter()
assert s.endswith("131999.750000,")
print("string_build %.6f" % (t1 - t0))
