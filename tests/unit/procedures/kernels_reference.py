#!/usr/bin/python3
"""qrdc, qrsl and __dqelg of the run-time library against SciPy and NumPy:
the pivoted QR's |diag R| and permutation against scipy.linalg.qr, the
least-squares solution, residuals and fitted values against numpy.linalg.lstsq,
Q y against Q from scipy, and the epsilon extrapolation of the partial sums
of a slowly converging alternating series against its limit.
Usage: kernels_reference.py LIBORVIK"""
import ctypes
import sys

import numpy as np
from scipy import linalg

lib = ctypes.CDLL(sys.argv[1])
P = ctypes.c_void_p
failed = 0


def check(ok, what):
    global failed
    failed += not ok
    print(("ok " if ok else "FAIL ") + what)


def d(v):
    return ctypes.byref(ctypes.c_double(v))


def ptr(a):
    return a.ctypes.data_as(P)


def qr(a, job, jpvt=None):
    n, p = a.shape
    x = np.asfortranarray(a.copy())
    qraux = np.zeros(p)
    work = np.zeros(p)
    jp = np.zeros(p) if jpvt is None else np.array(jpvt, float)
    lib.qrdc(ptr(x), d(n), d(n), d(p), ptr(qraux), ptr(jp), ptr(work), d(job))
    return x, qraux, jp


def qrsl(x, qraux, k, y, job):
    n = x.shape[0]
    outs = [np.zeros(n) for _ in range(5)]
    info = ctypes.c_double(-1)
    lib.qrsl(ptr(x), d(n), d(n), d(k), ptr(qraux), ptr(y), *[ptr(o) for o in outs], d(job),
             ctypes.byref(info))
    return outs, info.value


rng = np.random.default_rng(7)
a = rng.standard_normal((8, 5)) * np.array([1, 10, 0.1, 3, 1e-3])
x, qraux, jp = qr(a, 1)
_, rs, perm = linalg.qr(a, pivoting=True)
check(np.array_equal(jp.astype(int) - 1, perm), f"pivot order {jp} against {perm + 1}")
check(np.allclose(np.abs(np.diag(x)), np.abs(np.diag(rs)), rtol=1e-12, atol=0), "|diag R|")

y = rng.standard_normal(8)
(qy, qty, b, rsd, xb), info = qrsl(x, qraux, 5, y, 11111)
coef = np.linalg.lstsq(a[:, perm], y, rcond=None)[0]
check(info == 0 and np.allclose(b[:5], coef, rtol=1e-12, atol=1e-14), "least squares b")
check(np.allclose(xb, a[:, perm] @ coef, rtol=1e-12, atol=1e-14), "fitted xb")
check(np.allclose(rsd, y - a[:, perm] @ coef, rtol=1e-11, atol=1e-14), "residuals rsd")
check(np.allclose(np.abs(qty[:5]), np.abs(linalg.qr(a[:, perm])[0].T @ y)[:5], rtol=1e-12),
      "Q'y against scipy's Q, up to the columns' signs")
(qy2, *_), _ = qrsl(x, qraux, 5, qty, 10000)
check(np.allclose(qy2, y, rtol=1e-12, atol=1e-14), "Q (Q'y) = y")

# An initial column stays first, a final column last, whatever their norms.
x2, _, jp2 = qr(a, 1, [0, 0, 0, -1, 1])
check(jp2[0] == 5 and jp2[-1] == 4, f"initial and final columns {jp2}")
# No pivoting: jpvt only truncated.
_, _, jp3 = qr(a, 0, [2.7, -1.5, 0, 3, 9.9])
check(list(jp3) == [2, -1, 0, 3, 9], f"jpvt without pivoting {jp3}")
# A zero column met by the back substitution: info is its number.
z = a.copy()
z[:, 2] = 0
xz, qz, _ = qr(z, 0)
_, info = qrsl(xz, qz, 5, y, 100)
check(info == 3, f"info {info} for a zero third column")
# One row: b = y / x.
x1, q1, _ = qr(np.array([[4.0]]), 0)
(qy1, qty1, b1, rsd1, xb1), info1 = qrsl(x1, q1, 1, np.array([2.0]), 11111)
check(b1[0] == 0.5 and rsd1[0] == 0 and xb1[0] == 2 and info1 == 0, "one row")

# Epsilon extrapolation of the partial sums of sum (-1)^k / (k + 1) = ln 2,
# fed one term at a time as adaptive quadrature does.
epstab = np.zeros(52)
res3la = np.zeros(3)
n = ctypes.c_double(0)
nres = ctypes.c_double(0)
result = ctypes.c_double(0)
abserr = ctypes.c_double(0)
s = 0.0
for k in range(20):
    s += (-1) ** k / (k + 1)
    n.value += 1
    epstab[int(n.value) - 1] = s
    lib.__dqelg(ctypes.byref(n), ptr(epstab), ctypes.byref(result), ctypes.byref(abserr),
                ptr(res3la), ctypes.byref(nres))
    if k == 0:
        check(result.value == 1 and abserr.value == 1.7976931348623157e308, "n = 1")
check(abs(result.value - np.log(2)) < 1e-13, f"extrapolated {result.value!r}")
check(nres.value == 20 and abserr.value < 1e-10, f"nres {nres.value}, abserr {abserr.value}")
# A full table shrinks to 49 elements.
epstab = np.cumsum(1.0 / np.arange(1, 53) ** 2)
n.value = 50
nres.value = 5
lib.__dqelg(ctypes.byref(n), ptr(epstab), ctypes.byref(result), ctypes.byref(abserr),
            ptr(res3la), ctypes.byref(nres))
check(n.value <= 49, f"n {n.value} after a full table")
# A count outside the 52-element table is refused with nothing written.
for bad in (0, 51, -3):
    n.value = bad
    nres.value = 1
    result.value = 123
    rc = lib.__dqelg(ctypes.byref(n), ptr(epstab), ctypes.byref(result), ctypes.byref(abserr),
                     ptr(res3la), ctypes.byref(nres))
    check(rc == 1 and n.value == bad and nres.value == 1 and result.value == 123, f"n = {bad}")
sys.exit(1 if failed else 0)
