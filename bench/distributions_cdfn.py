# distributions_cdfn: the normal distribution function over 10^6 doubles (SciPy's special.ndtr), the mean
# of 250 evaluations after one that warms up.
# peer: scipy
import time

import numpy as np
import scipy.special as sc

n = 10**6
reps = 250
rng = np.random.default_rng(1)
x = np.full(n, -1.3)
y = sc.ndtr(x)
t0 = time.perf_counter()
for _ in range(reps):
    y = sc.ndtr(x)
t1 = time.perf_counter()
print("distributions_cdfn %.6f" % ((t1 - t0) / reps))
