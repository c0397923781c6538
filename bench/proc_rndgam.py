# proc_rndgam: 10^7 gamma (shape 2.5) and 10^7 beta (2, 5) variates from a
# default_rng() Generator, each timed on its own.
import time

import numpy as np

rng = np.random.default_rng(1234)
n = 10**7
t0 = time.perf_counter()
x = rng.gamma(2.5, 1.0, n)
t1 = time.perf_counter()
x = rng.beta(2.0, 5.0, n)
t2 = time.perf_counter()
print("proc_rndgam_gamma %.6f" % (t1 - t0))
print("proc_rndgam_beta %.6f" % (t2 - t1))
