# proc_rndgam: 10^7 gamma (shape 2.5) and 10^7 beta (2, 5) variates from a
# default_rng() Generator, each timed on its own; three calls of each, the
# mean of a call.
import time

import numpy as np

rng = np.random.default_rng(1234)
n = 10**7
reps = 3
tg = tb = 0.0
for _ in range(reps):
    t0 = time.perf_counter()
    x = rng.gamma(2.5, 1.0, n)
    t1 = time.perf_counter()
    x = rng.beta(2.0, 5.0, n)
    t2 = time.perf_counter()
    tg += t1 - t0
    tb += t2 - t1
print("proc_rndgam_gamma %.6f" % (tg / reps))
print("proc_rndgam_beta %.6f" % (tb / reps))
