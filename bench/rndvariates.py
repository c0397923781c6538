# rndvariates: 10^7 draws of each discrete and continuous variate from a
# default_rng() Generator, after one small draw; one time per variate (the
# parameters of bench/rndvariates.ov in the Generator's terms).
import time

import numpy as np

rng = np.random.default_rng()
x = rng.gamma(2.5, 1.0, 100)
n = 10**7
draws = [
    ("gamma", lambda: rng.gamma(2.5, 1.0, n)),
    ("beta", lambda: rng.beta(2.0, 5.0, n)),
    ("exp", lambda: rng.exponential(2.0, n)),
    ("weibull", lambda: 2.0 * rng.weibull(1.5, n)),
    ("laplace", lambda: rng.laplace(0.0, 1.0, n)),
    ("cauchy", lambda: rng.standard_cauchy(n)),
    ("gumbel", lambda: rng.gumbel(0.0, 1.0, n)),
    ("rayleigh", lambda: rng.rayleigh(2.0, n)),
    ("lognorm", lambda: rng.lognormal(0.0, 1.0, n)),
    ("chisquare", lambda: rng.chisquare(3.0, n)),
    ("poisson4", lambda: rng.poisson(4.0, n)),
    ("poisson1000", lambda: rng.poisson(1000.0, n)),
    ("binomial", lambda: rng.binomial(100, 0.3, n)),
    ("negbinomial", lambda: rng.negative_binomial(2.5, 0.4, n)),
    ("geo", lambda: rng.geometric(0.3, n)),
    ("bernoulli", lambda: rng.random(n) < 0.3),
    ("hypergeo", lambda: rng.hypergeometric(30, 70, 20, n)),
]
for name, draw in draws:
    t0 = time.perf_counter()
    x = draw()
    print("rndvariates_%s %.6f" % (name, time.perf_counter() - t0))
