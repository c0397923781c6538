#!/usr/bin/python3
"""cdfmvndll and lncdfmvndll of the run-time library against
scipy.stats.multivariate_normal.cdf (Genz's method, absolute error 1e-10).
Usage: mvn_reference.py LIBORVIK"""
import ctypes
import sys

import numpy as np
from scipy import stats

lib = ctypes.CDLL(sys.argv[1])
P = ctypes.c_void_p
failed = 0


def check(ok, what):
    global failed
    failed += not ok
    print(("ok " if ok else "FAIL ") + what)


def d(v):
    return ctypes.byref(ctypes.c_double(v))


def mvn(order, tol, X, R, log=False):
    k, n = X.shape
    out = np.full(n, -7.0)
    work = np.zeros(5 * k + 2 * k * k + 1)
    iwork = np.zeros(3 * k + 1, np.int64)
    f = lib.lncdfmvndll if log else lib.cdfmvndll
    X = np.ascontiguousarray(X, float)
    R = np.ascontiguousarray(R, float)
    f(d(order), d(tol), out.ctypes.data_as(P), d(n), X.ctypes.data_as(P), d(k),
      R.ctypes.data_as(P), work.ctypes.data_as(P), iwork.ctypes.data_as(P))
    return out


def is_missing(v):
    return np.asarray(v).view(np.uint64) == 0x7FFFFFFF00000000


def reference(X, R):
    return np.array([stats.multivariate_normal.cdf(X[:, i], np.zeros(len(R)), R, abseps=1e-10,
                                                   releps=1e-10, maxpts=10**7)
                     for i in range(X.shape[1])])


R3 = np.array([[1, 0.5, 0.2], [0.5, 1, 0.3], [0.2, 0.3, 1]])
# Limits of both signs: up to 2^3 inclusion-exclusion terms.
X3 = np.array([[0, -1, 1, 2, -0.5, 1.5], [0, 0.5, -1, 1, -0.3, 2.5],
               [0, 1, 0.2, 1.5, -2, 3]])
ref = reference(X3, R3)
p10 = mvn(10, 0, X3, R3)
check(np.abs(p10 - ref).max() < 1e-6, f"order 10 against Genz: {np.abs(p10 - ref).max():.2g}")
check(np.abs(mvn(1, 1e-7, X3, R3) - ref).max() < 1e-6, "iterative up to order 10")
lp = mvn(10, 0, X3, R3, True)
check(np.abs(lp - np.log(ref)).max() < 1e-5, "log, with the series above 0.999")
# Above 0.999 the log is the series of log(1 + u), u = P - 1: it must be the
# log of the same P to the last few bits, in one variable and two.
Xt = np.array([[3.2, 3.5, 4.0, 6.0]])
pt, lpt = mvn(10, 0, Xt, np.eye(1)), mvn(10, 0, Xt, np.eye(1), True)
check((pt > 0.999).all() and np.allclose(lpt, np.log(pt), rtol=1e-12, atol=0),
      f"log above 0.999 is log P: {lpt} against {np.log(pt)}")
check(np.allclose(lpt[:2], stats.norm.logcdf([3.2, 3.5]), rtol=1e-5, atol=0),
      "log above 0.999 against the normal's log cdf")
Xt2 = np.array([[3.2, 4.0], [3.5, 3.5]])
Rt2 = np.array([[1, 0.5], [0.5, 1.0]])
pt2, lpt2 = mvn(10, 0, Xt2, Rt2), mvn(10, 0, Xt2, Rt2, True)
check((pt2 > 0.999).all() and np.allclose(lpt2, np.log(pt2), rtol=1e-12, atol=0),
      "two variables above 0.999")
# (Order 10 is good to about 1e-5 of 1 - P here; -log(2 - P) is 3e-4 off.)
check(np.allclose(lpt2, np.log(reference(Xt2, Rt2)), rtol=1e-4, atol=0),
      "two variables above 0.999 against Genz")
# A covariance rather than a correlation matrix.
C = np.array([[4, 1.2], [1.2, 2.0]])
X2 = np.array([[1.0, -2, 0.5], [0.5, 1, -1]])
check(np.abs(mvn(10, 0, X2, C) - reference(X2, C)).max() < 1e-6, "covariance 2 x 2")
# One variable at 0: one half for every order.
for order in range(2, 11):
    v = mvn(order, 0, np.array([[0.0]]), np.array([[1.0]]))[0]
    if abs(v - 0.5) > 1e-14:
        check(False, f"k = 1 at order {order}: {v}")
# An infinite limit: the marginal of the others.
Xi = np.array([[np.inf], [0.3], [-0.4]])
marg = reference(np.array([[0.3], [-0.4]]), R3[1:, 1:])[0]
check(abs(mvn(10, 0, Xi, R3)[0] - marg) < 1e-6, "an infinite limit")
# Not positive definite, 21 variables, orders that never agree: missing.
bad = np.array([[1, 1.5], [1.5, 1.0]])
check(is_missing(mvn(10, 0, X2, bad)).all() and is_missing(mvn(10, 0, X2, bad, True)).all(),
      "not positive definite")
check(is_missing(mvn(10, 0, np.zeros((21, 2)), np.eye(21))).all(), "k = 21")
check(is_missing(mvn(15, 1e-12, X3, R3)).all(), "orders 2-5 never within 1e-12")
check(np.abs(mvn(15, 1e-3, X3[:, :1], R3) - ref[0]).max() < 1e-3, "order 15 with a loose tol")
# A NaN limit passes through; a count below 1 writes nothing.
nan_limit = np.array([[np.nan], [0.0]])
check(np.isnan(mvn(10, 0, nan_limit, np.eye(2))[0]), "a NaN limit")
out = np.full(1, -7.0)
lib.cdfmvndll(d(10), d(0), out.ctypes.data_as(P), d(0), P(), d(2), P(), P(), P())
check(out[0] == -7, "N = 0")
sys.exit(1 if failed else 0)
