#!/usr/bin/python3
"""sparseSolvedll of the run-time library against scipy.sparse.linalg.lsqr
with the same limits: the same stopping reason, the solution and its norms.
Usage: lsqr_reference.py LIBORVIK"""
import ctypes
import sys

import numpy as np
from scipy import sparse
from scipy.sparse.linalg import lsqr

lib = ctypes.CDLL(sys.argv[1])
P = ctypes.c_void_p
failed = 0


def check(ok, what):
    global failed
    failed += not ok
    print(("ok " if ok else "FAIL ") + what)


def record(a):
    a = sparse.csr_matrix(a)
    a.sort_indices()
    r, c = a.shape
    nnz = a.nnz
    start = (r + nnz + 5) // 2
    rec = np.zeros(start + nnz)
    w = rec.view(np.int32)
    w[:4] = [-1, r, c, nnz]
    w[4:4 + r] = np.diff(a.indptr)
    w[4 + r:4 + r + nnz] = a.indices
    rec[start:] = a.data
    return rec


def solve(a, b, damp=0.0, atol=1e-8, btol=1e-8, conlim=1e8, itnlim=1000):
    m, n = a.shape
    u = np.array(b, float)
    x, v, w, se = (np.zeros(n) for _ in range(4))
    outs = [ctypes.c_double(-1) for _ in range(6)]
    d = lambda t: ctypes.byref(ctypes.c_double(t))
    lib.sparseSolvedll(record(a).ctypes.data_as(P), u.ctypes.data_as(P), x.ctypes.data_as(P),
                       d(damp), v.ctypes.data_as(P), w.ctypes.data_as(P), se.ctypes.data_as(P),
                       d(atol), d(btol), d(conlim), d(itnlim), *[ctypes.byref(o) for o in outs])
    istop, anorm, acond, rnorm, arnorm, xnorm = (o.value for o in outs)
    return x, se, istop, anorm, acond, rnorm, arnorm, xnorm


def compare(a, b, what, **kw):
    ours = solve(a, b, **kw)
    ref = lsqr(sparse.csr_matrix(a), b, damp=kw.get("damp", 0.0), atol=kw.get("atol", 1e-8),
               btol=kw.get("btol", 1e-8), conlim=kw.get("conlim", 1e8),
               iter_lim=kw.get("itnlim", 1000), calc_var=True)
    x, se, istop, anorm, acond, rnorm, arnorm, xnorm = ours
    # scipy returns x, istop, itn, r1norm, r2norm, anorm, acond, arnorm, xnorm, var;
    # it takes the square root of its norm estimate at every step, we at the end.
    ok = (istop == ref[1] and np.allclose(x, ref[0], rtol=1e-11, atol=1e-11 * np.abs(ref[0]).max())
          and abs(anorm - ref[5]) <= 1e-10 * ref[5] and abs(xnorm - ref[8]) <= 1e-11 * ref[8]
          and abs(rnorm - ref[4]) <= 1e-11 * (ref[4] + np.linalg.norm(b)))
    check(ok, f"{what}: istop {istop} against {ref[1]}")
    return ours, ref


rng = np.random.default_rng(9)
sq = sparse.random(30, 30, density=0.2, random_state=4) + sparse.eye(30) * 3
bsq = rng.standard_normal(30)
(x, *_), _ = compare(sq.toarray(), bsq, "square, atol = btol = 1e-10", atol=1e-10, btol=1e-10)
check(np.allclose(sq @ x, bsq, atol=1e-8), "square: A x = b")
over = sparse.random(200, 20, density=0.1, random_state=6).toarray()
bo = rng.standard_normal(200)
ours, ref = compare(over, bo, "inconsistent overdetermined")
check(ours[2] == 2 and ours[5] > 0, "istop 2 with rnorm above 0")
# Standard errors: (rnorm / sqrt(m - n)) sqrt(diag of the sum of d_k^2).
ours, ref = compare(over, bo, "damped", damp=0.5)
x, se = ours[0], ours[1]
# (the sums of d_k^2 agree to about six digits: the rounding of thousands of
# small squares)
check(np.allclose(se, ours[5] / np.sqrt(200) * np.sqrt(ref[9]), rtol=1e-5),
      "damped standard errors scaled by rnorm / sqrt(m)")
compare(over, bo, "iteration limit 1", itnlim=1)
compare(over, bo, "no condition limit", conlim=0)
# b = 0: x = 0 at once.
x, se, istop, anorm, acond, rnorm, arnorm, xnorm = solve(over, np.zeros(200))
check(istop == 0 and not x.any() and not se.any() and rnorm == 0 and arnorm == 0 and
      anorm == 0 and acond == 0 and xnorm == 0, "b = 0")
sys.exit(1 if failed else 0)
