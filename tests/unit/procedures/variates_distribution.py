#!/usr/bin/python3
"""Seeded samples of a million draws of each variate of the run-time library,
KM and LC, against SciPy's distributions: Kolmogorov-Smirnov for the
continuous ones, chi-square over cells of expected count 20 or more for the
counts. Usage: variates_distribution.py LIBORVIK"""
import ctypes
import sys

import numpy as np
from scipy import stats

lib = ctypes.CDLL(sys.argv[1])
N = 1_000_000
P = ctypes.c_void_p


def dbl(*xs):
    return (ctypes.c_double * len(xs))(*xs)


def km_state(seed):
    s = (ctypes.c_double * 500)()
    s[1] = seed
    return s


def draw(name, params, seed, km):
    out = np.empty(N)
    one, n = dbl(1), dbl(N)
    args = [km_state(seed) if km else dbl(seed, 69069, 1, seed),
            out.ctypes.data_as(P), one, n]
    for p in params:
        args += [dbl(p), one, one]
    if km:
        args.append(dbl(0))
    fn = getattr(lib, name + ("_KM" if km else "_LC"))
    fn.restype = ctypes.c_int32
    fn(*[ctypes.cast(a, P) if not isinstance(a, P) else a for a in args])
    return out


def counts_test(x, dist):
    top = int(dist.ppf(1 - 1e-9)) + 1
    pmf = dist.pmf(np.arange(top + 1))
    cells, expected, acc_obs, acc_exp = [], [], 0.0, 0.0
    observed = np.bincount(x.astype(np.int64), minlength=top + 2)[: top + 1]
    for k in range(top + 1):
        acc_obs += observed[k]
        acc_exp += pmf[k] * N
        if acc_exp >= 20:
            cells.append(acc_obs)
            expected.append(acc_exp)
            acc_obs = acc_exp = 0.0
    cells[-1] += acc_obs + (N - sum(cells) - acc_obs)
    expected[-1] += N - sum(expected)
    return stats.chisquare(cells, expected).pvalue


CASES = [
    ("rndgamdll", (0.3,), stats.gamma(0.3), False),
    ("rndgamdll", (1,), stats.gamma(1), False),
    ("rndgamdll", (2.5,), stats.gamma(2.5), False),
    ("rndgamdll", (40,), stats.gamma(40), False),
    ("rndbetadll", (2, 5), stats.beta(2, 5), False),
    ("rndbetadll", (0.5, 0.5), stats.beta(0.5, 0.5), False),
    ("rndbetadll", (0.3, 4), stats.beta(0.3, 4), False),
    ("rndbetadll", (3, 3), stats.beta(3, 3), False),
    ("rndvmdll", (1, 0.5), stats.vonmises(0.5), False),
    ("rndvmdll", (-2, 10), stats.vonmises(10), False),
    ("rndpdll", (3,), stats.poisson(3), True),
    ("rndpdll", (19.9,), stats.poisson(19.9), True),
    ("rndpdll", (20,), stats.poisson(20), True),
    ("rndpdll", (150,), stats.poisson(150), True),
    ("rndpdll", (5000,), stats.poisson(5000), True),
    ("rndnbdll", (2.5, 0.75), stats.nbinom(2.5, 0.25), True),
    ("rndnbdll", (3, 0.3), stats.nbinom(3, 0.7), True),
]

failed = 0
for name, params, dist, discrete in CASES:
    for km in (True, False):
        x = draw(name, params, 20261228, km)
        if name == "rndvmdll":
            # The angles lie in [-pi, pi): their distance from the mean, wrapped
            # the same way, has the distribution of mean 0.
            assert x.min() >= -np.pi and x.max() < np.pi
            x = np.mod(x - params[0] + np.pi, 2 * np.pi) - np.pi
        if discrete:
            p = counts_test(x, dist)
        else:
            p = stats.kstest(x, dist.cdf).pvalue
        ok = p > 1e-4
        failed += not ok
        print(f"{'ok' if ok else 'FAIL'} {name}{'_KM' if km else '_LC'}{params} p={p:.3g}")
sys.exit(1 if failed else 0)
