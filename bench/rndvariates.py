# rndvariates: the time of 10^7 draws each of gamma (shape 2.5), Poisson
# (means 4 and 1000), binomial (100 trials, 0.3) and beta (2, 5) variates
# from a default_rng() Generator, after one small draw.
import time

import numpy as np

rng = np.random.default_rng()
x = rng.gamma(2.5, 1.0, 100)
n = 10**7
t0 = time.perf_counter()
x = rng.gamma(2.5, 1.0, n)
x = rng.poisson(4.0, n)
x = rng.poisson(1000.0, n)
x = rng.binomial(100, 0.3, n)
x = rng.beta(2.0, 5.0, n)
print("rndvariates %.6f" % (time.perf_counter() - t0))
