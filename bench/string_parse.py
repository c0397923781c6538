# string_parse: 10^5 texts of numbers (as "%.6f" writes them) read back as
# numbers with NumPy's astype(float), sixty times.
import time

import numpy as np

n = 100000
x = np.arange(1, n + 1) * 1.37 - 5000.25
t = np.array(["%.6f" % v for v in x])
t0 = time.perf_counter()
for r in range(60):
    y = t.astype(float)
t1 = time.perf_counter()
assert y[-1] == x[-1]
print("string_parse %.6f" % (t1 - t0))
