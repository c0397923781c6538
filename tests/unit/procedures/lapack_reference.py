#!/usr/bin/python3
"""The LAPACK driver procedures of the run-time library on row-major and split
complex data, against numpy.linalg and scipy.linalg.
Usage: lapack_reference.py LIBORVIK"""
import ctypes
import sys

import numpy as np
from scipy import linalg

lib = ctypes.CDLL(sys.argv[1])
P = ctypes.c_void_p
failed = 0
rng = np.random.default_rng(11)


def check(ok, what):
    global failed
    failed += not ok
    print(("ok " if ok else "FAIL ") + what)


def d(v):
    return ctypes.byref(ctypes.c_double(v))


class Out:
    def __init__(self):
        self.c = ctypes.c_double(-99)

    def ref(self):
        return ctypes.byref(self.c)

    @property
    def v(self):
        return self.c.value


def ptr(a):
    return a.ctypes.data_as(P)


def split(z):
    return np.concatenate([z.real.ravel(), z.imag.ravel()])


def joined(a, shape):
    n = a.size // 2
    return (a[:n] + 1j * a[n:]).reshape(shape)


def close(x, y, tol=1e-12):
    return np.allclose(x, y, rtol=tol, atol=tol * max(1.0, np.abs(y).max()))


# Real SVD, thin: s, u (3 x 2 row-major) and vt read as V.
a0 = rng.standard_normal((3, 2))
a = a0.ravel().copy()
s, u, vt, info = np.zeros(2), np.zeros(6), np.zeros(4), Out()
lib._dgesvd(d(3), d(2), ptr(a), ptr(s), ptr(u), ptr(vt), info.ref(), d(2), d(2))
U, V = u.reshape(3, 2), vt.reshape(2, 2)
check(info.v == 0 and close(s, np.linalg.svd(a0, compute_uv=False)), "dgesvd s")
check(close(U @ np.diag(s) @ V.T, a0), "dgesvd u s v' = a")
u2, vt2 = np.full(6, 7.0), np.full(4, 7.0)
lib._dgesvd(d(2.6), d(2.4), ptr(a0.ravel().copy()), ptr(s), ptr(u2), ptr(vt2), info.ref(),
            d(0), d(0))
check(np.all(u2 == 7) and np.all(vt2 == 7) and close(s, np.linalg.svd(a0, compute_uv=False)),
      "dgesvd codes 0: s only, sizes rounded")
# Full SVD of a wide matrix.
b0 = rng.standard_normal((2, 4))
s, u, vt = np.zeros(2), np.zeros(4), np.zeros(16)
lib._dgesvd(d(2), d(4), ptr(b0.ravel().copy()), ptr(s), ptr(u), ptr(vt), info.ref(), d(1), d(1))
V = vt.reshape(4, 4)
check(close(u.reshape(2, 2) @ np.diag(s) @ V[:, :2].T, b0), "dgesvd full, wide")

# Complex SVD.
z0 = rng.standard_normal((4, 3)) + 1j * rng.standard_normal((4, 3))
s, u, vt = np.zeros(3), np.zeros(2 * 12), np.zeros(2 * 9)
lib._zgesvd(d(4), d(3), ptr(split(z0)), ptr(s), ptr(u), ptr(vt), info.ref(), d(2), d(2))
Uz, Vc = joined(u, (4, 3)), joined(vt, (3, 3))
check(info.v == 0 and close(s, np.linalg.svd(z0, compute_uv=False)), "zgesvd s")
check(close(Uz @ np.diag(s) @ Vc.T, z0), "zgesvd: vt read row-major is conj(V)")

# Symmetric and Hermitian inputs go in untransposed: LAPACK's lower triangle
# is the upper one of the row-major matrix, and a Hermitian matrix is seen as
# its conjugate, whose eigenvectors the complex members return.
# Selected eigenvalues: the two smallest of a 4 x 4 symmetric matrix.
m = rng.standard_normal((4, 4))
sym = m + m.T
w, z, found = np.zeros(4), np.zeros(16), Out()
lib._dsyevx(d(4), ptr(sym.ravel().copy()), ptr(w), ptr(z), d(2), d(0), d(0), d(1), d(2), d(0),
            found.ref(), info.ref(), d(1))
ev = np.linalg.eigvalsh(sym)
Z = z.reshape(4, 4)[:, :2]
check(found.v == 2 and close(w[:2], ev[:2]), f"dsyevx two smallest, found {found.v}")
check(close(sym @ Z, Z * w[:2]), "dsyevx eigenvectors as columns")
h = m + 1j * rng.standard_normal((4, 4))
herm = h + h.conj().T
w = np.zeros(4)
z = np.zeros(32)
lib._zheevx(d(4), ptr(split(herm)), ptr(w), ptr(z), d(0), d(0), d(0), d(0), d(0), d(0),
            found.ref(), info.ref(), d(1))
Zh = joined(z, (4, 4))
check(found.v == 4 and close(w, np.linalg.eigvalsh(herm)) and close(herm.conj() @ Zh, Zh * w),
      "zheevx all")

# Symmetric-definite generalized problem, and a singular b.
c = rng.standard_normal((3, 3))
spd = c @ c.T + 3 * np.eye(3)
sa = np.array([[2.0, 1, 0], [1, 3, 1], [0, 1, 4]])
w = np.zeros(3)
av = sa.ravel().copy()
lib._dsygv(d(3), ptr(av), ptr(spd.ravel().copy()), ptr(w), info.ref(), d(1))
X = av.reshape(3, 3)
check(info.v == 0 and close(w, linalg.eigh(sa, spd, eigvals_only=True)) and
      close(sa @ X, spd @ X * w), "dsygv")
sing = np.diag([1.0, 0.0, 2.0])
lib._dsygv(d(3), ptr(sa.ravel().copy()), ptr(sing.ravel().copy()), ptr(w), info.ref(), d(0))
check(info.v == 3 + 2, f"dsygv singular b: info {info.v}")
hh = herm + 0 * 1j
hp = (h @ h.conj().T) + 4 * np.eye(4)
w = np.zeros(4)
av = split(hh)
lib._zhegv(d(4), ptr(av), ptr(split(hp)), ptr(w), info.ref(), d(1))
Xh = joined(av, (4, 4))
check(info.v == 0 and close(w, linalg.eigh(hh, hp, eigvals_only=True)) and
      close(hh.conj() @ Xh, hp.conj() @ Xh * w), "zhegv")

# General generalized eigenproblem: real takes vr before vl.
ga, gb = rng.standard_normal((3, 3)), rng.standard_normal((3, 3))
ar, ai, be = np.zeros(3), np.zeros(3), np.zeros(3)
vr, vl = np.zeros(9), np.zeros(9)
lib._dgegv(d(3), ptr(ga.ravel().copy()), ptr(gb.ravel().copy()), ptr(ar), ptr(ai), ptr(be),
           ptr(vr), ptr(vl), info.ref(), d(1))
lam = (ar + 1j * ai) / be
ref = linalg.eigvals(ga, gb)
check(info.v == 0 and close(np.sort_complex(lam), np.sort_complex(ref), 1e-10), "dgegv values")
real = np.abs(ai) == 0
R = vr.reshape(3, 3)
check(close((ga @ R)[:, real], (gb @ R)[:, real] * lam[real].real, 1e-10), "dgegv right vectors")
za, zb = z0[:3, :3], (z0[1:, :] * 2).copy()
al, bt, vl, vr = np.zeros(6), np.zeros(6), np.zeros(18), np.zeros(18)
lib._zgegv(d(3), ptr(split(za)), ptr(split(zb)), ptr(al), ptr(bt), ptr(vl), ptr(vr), info.ref(),
           d(1))
lz = joined(al, (3,)) / joined(bt, (3,))
Rz = joined(vr, (3, 3))
check(info.v == 0 and close(za @ Rz, zb @ Rz * lz, 1e-10), "zgegv right vectors")

# Generalized Schur forms: Q S Z' = A and Q T Z' = B.
av, bv = ga.ravel().copy(), gb.ravel().copy()
vsl, vsr = np.zeros(9), np.zeros(9)
lib._dgegs(d(3), ptr(av), ptr(bv), ptr(ar), ptr(ai), ptr(be), ptr(vsl), ptr(vsr), info.ref(),
           d(1))
Q, Zs = vsl.reshape(3, 3), vsr.reshape(3, 3)
check(info.v == 0 and close(Q @ av.reshape(3, 3) @ Zs.T, ga, 1e-10) and
      close(Q @ bv.reshape(3, 3) @ Zs.T, gb, 1e-10), "dgegs")
av, bv = split(za), split(zb)
vsl, vsr = np.zeros(18), np.zeros(18)
lib._zgegs(d(3), ptr(av), ptr(bv), ptr(al), ptr(bt), ptr(vsl), ptr(vsr), info.ref(), d(1))
Qz, Zz = joined(vsl, (3, 3)), joined(vsr, (3, 3))
check(info.v == 0 and close(Qz @ joined(av, (3, 3)) @ Zz.conj().T, za, 1e-10), "zgegs")

# Generalized SVD: the pairs alpha^2 + beta^2 = 1 and U' A Q = D1 [0 R].
A, B = rng.standard_normal((4, 3)), rng.standard_normal((2, 3))
k, l = Out(), Out()
alpha, beta = np.zeros(3), np.zeros(3)
u, v, q = np.zeros(16), np.zeros(4), np.zeros(9)
av, bv = A.ravel().copy(), B.ravel().copy()
lib._dggsvd(d(4), d(3), d(2), k.ref(), l.ref(), ptr(av), ptr(bv), ptr(alpha), ptr(beta), ptr(u),
            ptr(v), ptr(q), info.ref(), d(1))
K, L = int(k.v), int(l.v)
r = K + L
pairs = slice(K, K + L)
Uq, Vq, Qq = u.reshape(4, 4), v.reshape(2, 2), q.reshape(3, 3)
R = np.triu(av.reshape(4, 3)[:r, 3 - r:])
D1 = np.zeros((4, r))
D1[:K, :K] = np.eye(K)
D1[K:K + L, K:K + L] = np.diag(alpha[pairs])
zr = np.hstack([np.zeros((r, 3 - r)), R])
check(info.v == 0 and K + L == 3 and close(alpha[pairs] ** 2 + beta[pairs] ** 2, np.ones(L)),
      f"dggsvd k {K} l {L}")
check(close(Uq.T @ A @ Qq, D1 @ zr, 1e-10), "dggsvd U' A Q = D1 [0 R]")
Az, Bz = z0, z0[:2, :] * 1j
alpha, beta = np.zeros(3), np.zeros(3)
u, v, q = np.zeros(32), np.zeros(8), np.zeros(18)
lib._zggsvd(d(4), d(3), d(2), k.ref(), l.ref(), ptr(split(Az)), ptr(split(Bz)), ptr(alpha),
            ptr(beta), ptr(u), ptr(v), ptr(q), info.ref(), d(1))
L = int(l.v)
check(info.v == 0 and close(alpha[int(k.v):int(k.v) + L] ** 2 + beta[int(k.v):int(k.v) + L] ** 2,
                            np.ones(L)), "zggsvd pairs")

# A size beyond 32 bits: INFO -1, nothing converted.
a = a0.ravel().copy()
lib._dgesvd(d(3e9), d(2), ptr(a), ptr(s), ptr(u), ptr(vt), info.ref(), d(0), d(0))
check(info.v == -1 and np.array_equal(a, a0.ravel()), "dgesvd size beyond 32 bits")
lib._dsyevx(d(5e9), ptr(a), ptr(w), ptr(z), d(0), d(0), d(0), d(0), d(0), d(0), found.ref(),
            info.ref(), d(0))
check(info.v == -1, "dsyevx size beyond 32 bits")
sys.exit(1 if failed else 0)
