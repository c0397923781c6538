# elementwise_exp: y = exp(x) over 10^7 doubles, the mean of ten
# evaluations after one that warms up.
import time

import numpy as np

n = 10**7
reps = 10
x = np.full(n, 0.5)
y = np.exp(x)
t0 = time.perf_counter()
for _ in range(reps):
    y = np.exp(x)
t1 = time.perf_counter()
print("elementwise_exp %.6f" % ((t1 - t0) / reps))
