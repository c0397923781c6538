# distributions_cdftc: Student's t upper tail over 10^6 points of [-5, 5] with 7.5 degrees
# of freedom (SciPy's special.stdtr), the mean
# of 5 evaluations after one that warms up.
# peer: scipy
import time

import numpy as np
import scipy.special as sc

n = 10**6
reps = 5
rng = np.random.default_rng(1)
x = rng.random(n) * 10 - 5
y = sc.stdtr(7.5, -x)
t0 = time.perf_counter()
for _ in range(reps):
    y = sc.stdtr(7.5, -x)
t1 = time.perf_counter()
print("distributions_cdftc %.6f" % ((t1 - t0) / reps))
