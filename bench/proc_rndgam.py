# proc_rndgam: 10^7 gamma (shape 2.5) and 10^7 beta (2, 5) variates from a
# default_rng() Generator.
import time

import numpy as np

rng = np.random.default_rng(1234)
n = 10**7
t0 = time.perf_counter()
x = rng.gamma(2.5, 1.0, n)
x = rng.beta(2.0, 5.0, n)
print("proc_rndgam %.6f" % (time.perf_counter() - t0))
