#!/usr/bin/python3
"""The packed sparse record procedures of the run-time library against
scipy.sparse and NumPy: records built from dense data, triplets, pairs and the
identity read back as dense matrices, joins, cuts, products, transposition,
in-place scaling and equilibration. Usage: sparse_reference.py LIBORVIK"""
import ctypes
import sys

import numpy as np
from scipy import sparse

lib = ctypes.CDLL(sys.argv[1])
P = ctypes.c_void_p
failed = 0
rng = np.random.default_rng(5)


def check(ok, what):
    global failed
    failed += not ok
    print(("ok " if ok else "FAIL ") + what)


def d(v):
    return ctypes.byref(ctypes.c_double(v))


def ptr(a):
    return a.ctypes.data_as(P)


class Out:
    def __init__(self):
        self.c = ctypes.c_double(-99)

    def ref(self):
        return ctypes.byref(self.c)


def size(r, nnz):
    return (r + nnz + 5) // 2 + nnz


def parts(rec):
    w = rec.view(np.int32)
    marker, r, c, nnz = w[:4]
    counts = w[4:4 + r]
    cols = w[4 + r:4 + r + nnz]
    vals = rec[(r + nnz + 5) // 2:(r + nnz + 5) // 2 + nnz]
    return marker, r, c, nnz, counts, cols, vals


def dense(rec):
    marker, r, c, nnz, counts, cols, vals = parts(rec)
    m = np.zeros((r, c))
    k = 0
    for i in range(r):
        for _ in range(counts[i]):
            m[i, cols[k]] += vals[k]
            k += 1
    return m


def from_dense(a, tol=0.0):
    a = np.ascontiguousarray(a, float)
    nnz = int(np.sum(np.abs(a) > abs(tol)))
    out = np.zeros(size(a.shape[0], nnz) + 1)
    lib.sparseFDdll(ptr(a), d(a.shape[0]), d(a.shape[1]), ptr(out), d(tol), d(nnz))
    return out


# The 2 x 2 case with tol 1 (and -1): header, counts, index and value.
rec = from_dense(np.array([[0, 2], [0.5, 0]]), 1)
m, r, c, nnz, counts, cols, vals = parts(rec)
check((m, r, c, nnz) == (-1, 2, 2, 1) and list(counts) == [1, 0] and cols[0] == 1 and
      rec[4] == 2, "sparseFDdll 2 x 2, tol 1")
check(np.array_equal(from_dense(np.array([[0, 2], [0.5, 0]]), -1), rec), "tol -1 as tol 1")
check(dense(from_dense(np.array([[np.nan, 3.0]])))[0, 1] == 3 and
      parts(from_dense(np.array([[np.nan, 3.0]])))[3] == 1, "a NaN is never stored")

A = sparse.random(6, 5, density=0.4, random_state=1).toarray()
B = sparse.random(4, 5, density=0.5, random_state=2).toarray()
ra, rb = from_dense(A), from_dense(B)
check(np.array_equal(dense(ra), A), "dense round trip")

# Triplets and pairs, ordered by row.
trip = np.array([[5.0, 3, 2]])
out = np.full(size(3, 1) + 1, 7.0)
out.view(np.int32)[4:7] = 9
lib.sparseFPdll(ptr(trip), d(1), ptr(out), d(3), d(3))
m, r, c, nnz, counts, cols, vals = parts(out)
check(list(counts) == [0, 0, 1] and cols[0] == 1 and vals[0] == 5, "sparseFPdll one triplet")
coo = sparse.coo_matrix(A)
order = np.lexsort((coo.col, coo.row))
trips = np.column_stack([coo.data[order], coo.row[order] + 1, coo.col[order] + 1])
out = np.zeros(size(6, len(trips)) + 1)
lib.sparseFPdll(ptr(np.ascontiguousarray(trips)), d(len(trips)), ptr(out), d(6), d(5))
check(np.array_equal(dense(out), A), "sparseFPdll")
pairs = np.ascontiguousarray(trips[:, 1:])
out = np.zeros(size(6, len(trips)) + 1)
lib.sparseOnesdll(ptr(pairs), d(len(pairs)), ptr(out), d(6), d(5))
check(np.array_equal(dense(out), (A != 0).astype(float)), "sparseOnesdll")
eye = np.zeros(size(4, 4))
lib.sparseEyedll(ptr(eye), d(4))
check(np.array_equal(dense(eye), np.eye(4)), "sparseEyedll")

# Queries.
s, q = Out(), Out()
lib.isSparsedll(ptr(ra), s.ref())
check(s.c.value == size(6, parts(ra)[3]), "isSparsedll")
plain = np.array([1.5])
lib.isSparsedll(ptr(plain), s.ref())
check(s.c.value == 0, "isSparsedll of an ordinary 1 x 1 matrix")
lib.sparseRowsdll(ptr(ra), q.ref())
rows_ok = q.c.value == 6
lib.sparseColsdll(ptr(ra), q.ref())
cols_ok = q.c.value == 5
lib.sparseNZEdll(ptr(ra), q.ref())
check(rows_ok and cols_ok and q.c.value == np.count_nonzero(A), "rows, columns, stored count")

# Joins.
out = np.zeros(size(10, np.count_nonzero(A) + np.count_nonzero(B)))
lib.sparseVConcatdll(ptr(out), ptr(ra), ptr(rb))
check(np.array_equal(dense(out), np.vstack([A, B])), "sparseVConcatdll")
C = sparse.random(6, 3, density=0.5, random_state=3).toarray()
rc = from_dense(C)
out = np.zeros(size(6, np.count_nonzero(A) + np.count_nonzero(C)))
lib.sparseHConcatdll(ptr(out), ptr(ra), ptr(rc))
check(np.array_equal(dense(out), np.hstack([A, C])), "sparseHConcatdll")

# Cuts: 1-based positions, repeats allowed.
rows_sel = np.array([3.0, 1, 3, 6])
cols_sel = np.array([2.0, 5, 2, 1])
blk = np.zeros((4, 4))
lib.denseSubmatdll(ptr(ra), ptr(blk), ptr(rows_sel), d(4), ptr(cols_sel), d(4))
check(np.array_equal(blk, A[np.ix_([2, 0, 2, 5], [1, 4, 1, 0])]), "denseSubmatdll")
out = np.zeros(size(4, np.count_nonzero(A)) * 2)
lib.sparseSubmatRowsdll(ptr(ra), ptr(out), ptr(rows_sel), d(4), s.ref())
nz = int(np.count_nonzero(A[[2, 0, 2, 5]]))
check(np.array_equal(dense(out), A[[2, 0, 2, 5]]) and s.c.value == size(4, nz), "sparseSubmatRowsdll")
lib.sparseSubmatRowsdll(ptr(ra), ptr(out), ptr(rows_sel), d(0), s.ref())
check(s.c.value == 2, "sparseSubmatRowsdll with no rows: size 2")
out = np.zeros(200)
lib.sparseSubmatdll(ptr(ra), ptr(out), ptr(rows_sel), d(4), ptr(cols_sel), d(4), s.ref())
want = A[np.ix_([2, 0, 2, 5], [1, 4, 1, 0])]
check(np.array_equal(dense(out), want) and s.c.value == size(4, np.count_nonzero(want)),
      "sparseSubmatdll, a column listed twice gives two elements")
frac = np.array([2.5])
lib.sparseSubmatdll(ptr(ra), ptr(out), ptr(rows_sel), d(4), ptr(frac), d(1), s.ref())
check(parts(out)[3] == 0, "a fractional column position never matches")

# Products.
D = rng.standard_normal((5, 3))
o = np.zeros((6, 3))
lib.sparseTDdll(ptr(ra), ptr(D), ptr(o), d(3))
check(np.allclose(o, A @ D, rtol=1e-14, atol=1e-15), "sparseTDdll")
D2 = rng.standard_normal((6, 2))
o = np.full((5, 2), 9.0)
lib.sparseTrTDdll(ptr(ra), ptr(D2), ptr(o), d(2))
check(np.allclose(o, A.T @ D2, rtol=1e-14, atol=1e-15), "sparseTrTDdll")

# Transposition: output rows in ascending input row.
out = np.zeros(size(5, np.count_nonzero(A)) + 1)
check(lib.sparseTransposedll(ptr(out), ptr(ra)) == 0 and np.array_equal(dense(out), A.T),
      "sparseTransposedll")
r13 = from_dense(np.array([[1.0, 0, 2]]))
out = np.zeros(size(3, 2))
lib.sparseTransposedll(ptr(out), ptr(r13))
m, r, c, nnz, counts, cols, vals = parts(out)
check(list(counts) == [1, 0, 1] and list(cols) == [0, 0], "a 1 x 3 record transposed")

# In place: 0-based positions, a column listed twice multiplies twice.
t = ra.copy()
rws = np.array([0.0, 5])
cls = np.array([0.0, 0, 3])
lib.sparseTscalardll(ptr(t), d(3), ptr(rws), d(2), ptr(cls), d(3))
want = A.copy()
want[[0, 5], 0] *= 9
want[[0, 5], 3] *= 3
check(np.array_equal(dense(t), want), "sparseTscalardll")

# Equilibration by powers of ten.
one = from_dense(np.array([[250.0]]))
rowf, colf = np.zeros(1), np.zeros(1)
lib.sparseScaledll(ptr(one), ptr(rowf), ptr(colf))
check(rowf[0] == 0.01 and colf[0] == 1 and parts(one)[6][0] == 2.5, "one element of 250")
E = A * 10.0 ** rng.integers(-5, 5, A.shape)
re = from_dense(E)
rowf, colf = np.zeros(6), np.zeros(5)
lib.sparseScaledll(ptr(re), ptr(rowf), ptr(colf))
rf = np.array([10.0 ** -np.floor(np.log10(np.abs(E[i]).max())) if np.abs(E[i]).max() > 0 else 1
               for i in range(6)])
cm = np.abs(E * rf[:, None]).max(axis=0)
cf = np.where(cm > 0, 10.0 ** -np.floor(np.log10(np.where(cm > 0, cm, 1))), 1)
check(np.allclose(rowf, rf, rtol=1e-15) and np.allclose(colf, cf, rtol=1e-15) and
      np.allclose(dense(re), E * rf[:, None] * cf[None, :], rtol=1e-14), "sparseScaledll")
sys.exit(1 if failed else 0)
