# rndvariates: 10^7 draws of each discrete and continuous variate from a
# default_rng() Generator, after one small draw; one time per variate, over
# the draws of 10^7 that bench/rndvariates.ov counts (its parameters in the
# Generator's terms).
import time

import numpy as np

rng = np.random.default_rng()
x = rng.gamma(2.5, 1.0, 100)
n = 10**7
draws = [
    ("gamma", 3, lambda: rng.gamma(2.5, 1.0, n)),
    ("beta", 2, lambda: rng.beta(2.0, 5.0, n)),
    ("exp", 9, lambda: rng.exponential(2.0, n)),
    ("weibull", 3, lambda: 2.0 * rng.weibull(1.5, n)),
    ("laplace", 5, lambda: rng.laplace(0.0, 1.0, n)),
    ("cauchy", 3, lambda: rng.standard_cauchy(n)),
    ("gumbel", 3, lambda: rng.gumbel(0.0, 1.0, n)),
    ("rayleigh", 8, lambda: rng.rayleigh(2.0, n)),
    ("lognorm", 4, lambda: rng.lognormal(0.0, 1.0, n)),
    ("chisquare", 3, lambda: rng.chisquare(3.0, n)),
    ("poisson4", 2, lambda: rng.poisson(4.0, n)),
    ("poisson1000", 2, lambda: rng.poisson(1000.0, n)),
    ("binomial", 1, lambda: rng.binomial(100, 0.3, n)),
    ("negbinomial", 1, lambda: rng.negative_binomial(2.5, 0.4, n)),
    ("geo", 3, lambda: rng.geometric(0.3, n)),
    ("bernoulli", 10, lambda: rng.random(n) < 0.3),
    ("hypergeo", 1, lambda: rng.hypergeometric(30, 70, 20, n)),
]
for name, reps, draw in draws:
    t0 = time.perf_counter()
    for _ in range(reps):
        x = draw()
    print("rndvariates_%s %.6f" % (name, time.perf_counter() - t0))
