# distributions_cdfbeta: the incomplete beta ratio I_x(2.5, 4) over 10^6 points of (0, 1) (SciPy's special.betainc), the mean
# of 5 evaluations after one that warms up.
# peer: scipy
import time

import numpy as np
import scipy.special as sc

n = 10**6
reps = 5
rng = np.random.default_rng(1)
x = rng.random(n)
y = sc.betainc(2.5, 4, x)
t0 = time.perf_counter()
for _ in range(reps):
    y = sc.betainc(2.5, 4, x)
t1 = time.perf_counter()
print("distributions_cdfbeta %.6f" % ((t1 - t0) / reps))
