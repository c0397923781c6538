#!/usr/bin/python3
"""varmadll of the run-time library against the dense Gaussian likelihood of
the whole sample: the autocovariances from the moving-average weights Psi_j of
the model, the Nk x Nk block Toeplitz covariance Omega, F = w' Omega^-1 w,
ln|Omega| from its Cholesky factor, and the exact residuals E[a | w]; and the
univariate cases against statsmodels' exact (Kalman filter) ARMA likelihood.
Usage: varma_reference.py LIBORVIK"""
import ctypes
import sys

import numpy as np

lib = ctypes.CDLL(sys.argv[1])
P = ctypes.c_void_p
LN2PI = 1.8378771
failed = 0


def check(ok, what):
    global failed
    failed += not ok
    print(("ok " if ok else "FAIL ") + what)


def d(v):
    return ctypes.byref(ctypes.c_double(v))


def blocks(mats, k):
    """Coefficient blocks as one column-major k x kn array."""
    if not mats:
        return np.zeros(k * k)
    return np.concatenate([np.asarray(m, float).reshape(k, k).flatten(order="F") for m in mats])


def varma(W, Phi, Theta, Sigma, c=1.0, delta=0.0, resflag=1, first=0, pad=None,
          k=None, p=None, q=None, n=None):
    """Calls varmadll; returns (fault, ll, F, logdet, residuals N x k, Sigma after)."""
    W = np.atleast_2d(np.asarray(W, float))
    N_, k_ = W.shape
    k = k_ if k is None else k
    p = len(Phi) if p is None else p
    q = len(Theta) if q is None else q
    n = N_ if n is None else n
    phi = blocks(Phi, k_)
    theta = blocks(Theta, k_)
    if pad is not None:
        phi = np.concatenate([np.full(pad, 99.0), phi])
        theta = np.concatenate([np.full(pad, -99.0), theta])
    sig = np.asarray(Sigma, float).reshape(k_, k_).flatten(order="F").copy()
    data = np.ascontiguousarray(W).ravel().copy()
    res = np.full(N_ * k_, -5.0)
    out = [ctypes.c_double(-7.0) for _ in range(4)]
    rc = lib.varmadll(d(k), d(p), d(q), d(n), data.ctypes.data_as(P), phi.ctypes.data_as(P),
                      theta.ctypes.data_as(P), sig.ctypes.data_as(P), d(resflag),
                      res.ctypes.data_as(P), d(c), d(delta), ctypes.byref(out[0]),
                      ctypes.byref(out[1]), ctypes.byref(out[2]), ctypes.byref(out[3]), d(first))
    assert rc == 0
    return (int(out[3].value), out[0].value, out[1].value, out[2].value, res.reshape(N_, k_),
            sig.reshape(k_, k_, order="F"))


def psi_weights(Phi, Theta, k, count):
    """w_t = sum_j Psi_j a_{t-j}: Psi_0 = I, Psi_j = sum_i Phi_i Psi_{j-i} - Theta_j."""
    psi = [np.eye(k)]
    for j in range(1, count):
        m = -np.asarray(Theta[j - 1]).reshape(k, k) if j <= len(Theta) else np.zeros((k, k))
        for i in range(1, min(j, len(Phi)) + 1):
            m = m + np.asarray(Phi[i - 1]).reshape(k, k) @ psi[j - i]
        psi.append(m)
    return psi


def dense(W, Phi, Theta, Sigma, c=1.0):
    """(ll, F, logdet, E[a | w]) from the sample's whole covariance."""
    W = np.atleast_2d(np.asarray(W, float))
    N, k = W.shape
    S = np.asarray(Sigma, float).reshape(k, k)
    psi = psi_weights(Phi, Theta, k, N + 800)
    J = len(psi) - N
    gam = [sum(psi[j + h] @ S @ psi[j].T for j in range(J)) for h in range(N)]
    Om = np.zeros((N * k, N * k))
    for t in range(N):
        for s in range(N):
            Om[t * k:(t + 1) * k, s * k:(s + 1) * k] = gam[t - s] if t >= s else gam[s - t].T
    w = W.ravel()
    Lo = np.linalg.cholesky(Om)
    z = np.linalg.solve(Lo, w)
    F = z @ z
    logdet = 2 * np.log(np.diag(Lo)).sum()
    ll = -0.5 * (N * k * (np.log(c) + LN2PI) + logdet + F / c)
    # Cov(a_t, w_s) = (Psi_{s-t} Sigma)' for s >= t.
    C = np.zeros((N * k, N * k))
    for t in range(N):
        for s in range(t, N):
            C[t * k:(t + 1) * k, s * k:(s + 1) * k] = (psi[s - t] @ S).T
    ahat = C @ np.linalg.solve(Om, w)
    return ll, F, logdet, ahat.reshape(N, k)


def simulate(Phi, Theta, Sigma, N, seed):
    rng = np.random.default_rng(seed)
    k = np.asarray(Sigma).shape[0]
    burn = 300
    a = rng.multivariate_normal(np.zeros(k), Sigma, N + burn)
    w = np.zeros((N + burn, k))
    for t in range(N + burn):
        v = a[t].copy()
        for i, F in enumerate(Phi, 1):
            if t - i >= 0:
                v += np.asarray(F) @ w[t - i]
        for j, T in enumerate(Theta, 1):
            if t - j >= 0:
                v -= np.asarray(T) @ a[t - j]
        w[t] = v
    return w[burn:]


def rel(a, b):
    return abs(a - b) / max(1.0, abs(b))


# Models: stationary autoregressions and invertible moving averages, the
# minus signs of the model in front of both.
S2 = np.array([[1.0, 0.3], [0.3, 0.5]])
S3 = np.array([[1.0, 0.2, -0.1], [0.2, 0.8, 0.25], [-0.1, 0.25, 1.2]])
models = [
    ("AR(1), k 1", [[[0.6]]], [], [[2.0]], 20, 1.0),
    ("MA(1), k 1", [], [[[0.5]]], [[1.5]], 25, 1.0),
    ("ARMA(2,1), k 1", [[[0.5]], [[-0.3]]], [[[-0.4]]], [[0.7]], 30, 2.5),
    ("VAR(2), k 2", [[[0.4, 0.1], [-0.2, 0.3]], [[0.1, 0.0], [0.05, -0.2]]], [], S2, 20, 1.0),
    ("VMA(2), k 2", [], [[[0.5, -0.2], [0.1, 0.3]], [[0.2, 0.1], [-0.1, 0.15]]], S2, 20, 0.6),
    ("VARMA(1,1), k 3",
     [[[0.5, 0.1, 0.0], [-0.1, 0.3, 0.2], [0.0, 0.1, 0.4]]],
     [[[0.3, 0.0, 0.1], [0.1, -0.2, 0.0], [0.0, 0.1, 0.25]]], S3, 15, 1.0),
    ("VARMA(1,3), k 2 (q > p)", [[[0.5, 0.2], [0.0, -0.4]]],
     [[[0.3, 0.1], [0.0, 0.2]], [[-0.2, 0.0], [0.1, 0.1]], [[0.1, 0.05], [0.0, -0.1]]], S2, 18,
     1.0),
    # Phi's zero row leaves V singular: the factorisation's floor of
    # sqrt(eps) beta stands in for its zero pivot.
    ("VAR(1), k 2, V singular", [[[0.6, 0.2], [0.0, 0.0]]], [], S2, 16, 1.0),
    ("VARMA(3,1), k 2 (p > q)",
     [[[0.3, 0.1], [0.1, 0.2]], [[0.2, 0.0], [-0.1, 0.1]], [[-0.1, 0.05], [0.0, 0.15]]],
     [[[0.4, -0.1], [0.2, 0.1]]], S2, 18, 1.3),
]
for name, Phi, Theta, Sig, N, c in models:
    W = simulate(Phi, Theta, np.asarray(Sig), N, len(name))
    fault, ll, F, logdet, res, _ = varma(W, Phi, Theta, Sig, c=c)
    rl, rF, rlogdet, rahat = dense(W, Phi, Theta, Sig, c)
    check(fault == 0 and rel(F, rF) < 1e-10 and rel(logdet, rlogdet) < 1e-10 and
          rel(ll, rl) < 1e-10,
          f"{name}: F {F:.12g}/{rF:.12g}, ln|Omega| {logdet:.12g}/{rlogdet:.12g}, "
          f"ll {ll:.12g}/{rl:.12g}")
    check(np.abs(res - rahat).max() < 1e-9, f"{name}: exact residuals E[a | w] within "
          f"{np.abs(res - rahat).max():.2g}")
    # A tiny cut tolerance changes nothing that matters; a loose one stays
    # close (the weights left out are below it).
    _, ll_cut, F_cut, _, _, _ = varma(W, Phi, Theta, Sig, c=c, delta=1e-14)
    check(rel(F_cut, rF) < 1e-10, f"{name}: delta 1e-14 as exact")
    if Theta:
        _, ll_loose, _, _, _, _ = varma(W, Phi, Theta, Sig, c=c, delta=1e-6)
        check(rel(ll_loose, rl) < 1e-4, f"{name}: delta 1e-6 within 1e-4 ({rel(ll_loose, rl):.2g})")

# The closed form of the first-order autoregression: only Pi_0 is kept,
# M = 1 / (1 - phi^2), ln|Omega| = N ln sigma^2 - ln(1 - phi^2).
phi, s2, N = 0.8, 0.5, 12
W = simulate([[[phi]]], [], [[s2]], N, 3)
fault, ll, F, logdet, res, _ = varma(W, [[[phi]]], [], [[s2]], delta=1e-8)
w = W[:, 0]
Fc = ((1 - phi ** 2) * w[0] ** 2 + ((w[1:] - phi * w[:-1]) ** 2).sum()) / s2
check(fault == 0 and rel(logdet, N * np.log(s2) - np.log(1 - phi ** 2)) < 1e-13 and
      rel(F, Fc) < 1e-13, "AR(1) closed form: ln|Omega| and F")
check(np.abs(res[1:, 0] - (w[1:] - phi * w[:-1])).max() < 1e-13 and
      abs(res[0, 0] - (1 - phi ** 2) * w[0]) < 1e-13, "AR(1) exact residuals")

# One observation: the log density of w_1 with covariance c Gamma(0).
Phi = [[[0.5, 0.1], [-0.1, 0.3]]]
Theta = [[[0.2, 0.0], [0.1, 0.3]]]
W = np.array([[0.7, -1.1]])
fault, ll, F, logdet, res, _ = varma(W, Phi, Theta, S2, c=1.7, delta=1e-3)
rl, rF, rlogdet, _ = dense(W, Phi, Theta, S2, 1.7)
check(fault == 0 and rel(ll, rl) < 1e-12 and rel(F, rF) < 1e-12, "N = 1 with c 1.7")

# Residual flag 0: the standardised conditional residuals e_t = L^-1 a0_t.
Phi = [[[0.5, 0.1], [-0.1, 0.3]]]
Theta = [[[0.2, 0.0], [0.1, 0.3]]]
W = simulate(Phi, Theta, S2, 10, 9)
fault, ll, F, logdet, res, _ = varma(W, Phi, Theta, S2, resflag=0)
a0 = np.zeros_like(W)
for t in range(len(W)):
    a0[t] = W[t] - (np.array(Phi[0]) @ W[t - 1] if t else 0) + (
        np.array(Theta[0]) @ a0[t - 1] if t else 0)
e = np.linalg.solve(np.linalg.cholesky(S2), a0.T).T
check(fault == 0 and np.abs(res - e).max() < 1e-13, "flag 0 leaves e_t")
_, ll1, _, _, _, _ = varma(W, Phi, Theta, S2, resflag=1)
check(ll1 == ll, "the residual flag does not change the likelihood")

# Argument 17: the coefficients start that many elements into both arrays.
fault, ll_off, _, _, _, _ = varma(W, Phi, Theta, S2, resflag=0, first=3, pad=3)
check(fault == 0 and ll_off == ll, "first element 3 of both coefficient arrays")

# Sigma given by its lower triangle only: the upper is overwritten in the
# caller's array before use.
Sig_low = np.array([[1.0, 123.0], [0.3, 0.5]])
fault, ll_low, _, _, _, sig_after = varma(W, Phi, Theta, Sig_low, resflag=0)
check(fault == 0 and ll_low == ll and np.array_equal(sig_after, S2),
      "Sigma symmetrised from its lower triangle in place")

# The cut of the Pi weights looks q blocks ahead: with Theta_1 = 0 and
# Theta_2 = 0.5 the weights are 0, 0.5, 0, 0.25, 0, 0.125, 0, 0.0625, 0, ...
# With delta 0.1 the zero blocks 1, 3, 5 each have a larger block behind
# them; block 7 (0) is followed by 0.0625 and 0: Pi_0..Pi_6 are kept. The
# likelihood with those weights kept, from its own dense form:
def truncated_f(W, Theta, Sig, kept):
    N = len(W)
    w = W[:, 0]
    th1, th2 = Theta
    pis = [1.0, th1]
    for m in range(2, N):
        pis.append(th1 * pis[m - 1] + th2 * pis[m - 2])
    pis = [pis[m] if m < kept else 0.0 for m in range(N)]
    L = np.sqrt(Sig)
    a0 = np.zeros(N)
    for t in range(N):
        a0[t] = w[t] + (th1 * a0[t - 1] if t >= 1 else 0) + (th2 * a0[t - 2] if t >= 2 else 0)
    e = a0 / L
    # u_1 = -th1 a_0 - th2 a_{-1}, u_2 = -th2 a_0: V = Sigma [[th1^2 + th2^2, th1 th2], [., th2^2]]
    V = Sig * np.array([[th1 ** 2 + th2 ** 2, th1 * th2], [th1 * th2, th2 ** 2]])
    R = np.linalg.cholesky(V)
    Z = np.zeros((N, 2))
    for t in range(1, N + 1):
        for s in (1, 2):
            if t - s >= 0:
                Z[t - 1, s - 1] = pis[t - s] / L
    M = np.eye(2) + R.T @ Z.T @ Z @ R
    b = np.linalg.solve(np.linalg.cholesky(M), R.T @ Z.T @ e)
    return e @ e - b @ b


W = simulate([], [[[0.0]], [[0.5]]], [[1.0]], 30, 11)
fault, ll, F, logdet, res, _ = varma(W, [], [[[0.0]], [[0.5]]], [[1.0]], delta=0.1)
check(fault == 0 and rel(F, truncated_f(W, (0.0, 0.5), 1.0, 7)) < 1e-12 and
      rel(F, truncated_f(W, (0.0, 0.5), 1.0, 1)) > 1e-6,
      "the cut keeps Pi_0..Pi_6, not Pi_0 alone")

# statsmodels: the exact likelihood of univariate ARMA models (its moving
# average has the opposite sign).
try:
    from statsmodels.tsa.arima.model import ARIMA
except ImportError:
    ARIMA = None
if ARIMA is not None:
    for ar, ma, s2, N in [((0.5, -0.3), (-0.4,), 0.7, 60), ((0.9,), (), 1.2, 40),
                          ((), (0.6, -0.2), 0.4, 50)]:
        W = simulate([[[x]] for x in ar], [[[x]] for x in ma], [[s2]], N, N)
        mod = ARIMA(W[:, 0], order=(len(ar), 0, len(ma)), trend="n")
        ref = mod.loglike(np.array(list(ar) + [-x for x in ma] + [s2]))
        fault, ll, _, _, _, _ = varma(W, [[[x]] for x in ar], [[[x]] for x in ma], [[s2]])
        # statsmodels uses the full ln 2 pi, the procedure 1.8378771.
        ll_full = ll - 0.5 * N * (np.log(2 * np.pi) - LN2PI)
        check(fault == 0 and rel(ll_full, ref) < 1e-9,
              f"ARMA({len(ar)},{len(ma)}) against statsmodels: {ll_full:.12g} / {ref:.12g}")
else:
    print("skip statsmodels: not installed")

# Faults: the code, no likelihood written.
W = np.array([[0.5, 0.2], [0.1, -0.3], [0.4, 0.0]])
Phi2 = [[[0.5, 0.0], [0.0, 0.3]]]
cases = [
    ("k 0", dict(k=0), 1), ("N 0", dict(n=0), 2), ("p -1", dict(p=-1), 3),
    ("q -1", dict(q=-1), 4), ("p and q 0", dict(p=0, q=0), 5),
    ("k 0.9 truncates to 0", dict(k=0.9), 1),
    ("k beyond any work area", dict(k=1e9), 14),
]
for what, kw, code in cases:
    f, ll, F, logdet, res, _ = varma(W, Phi2, [], S2, **kw)
    check(f == code and ll == -7.0 and F == -7.0 and logdet == -7.0 and (res == -5.0).all(),
          f"fault {code}: {what}")
f, ll, _, _, res, sig = varma(W, Phi2, [], [[1.0, 5.0], [7.0, -1.0]])
check(f == 9 and ll == -7.0 and np.array_equal(sig, [[1.0, 7.0], [7.0, -1.0]]) and
      (res == -5.0).all(), "fault 9: Sigma not positive definite, symmetrised in place")
f, ll, _, _, _, _ = varma(W[:, :1], [[[1.0]]], [], [[1.0]])
check(f == 10 and ll == -7.0, "fault 10: a unit root")
f, ll, _, _, _, _ = varma(W[:, :1], [], [[[0.0]]], [[1.0]])
check(f == 11 and ll == -7.0, "fault 11: a presample covariance of zero")
f, ll, _, _, res, _ = varma(W[:, :1], [], [[[2.0]]], [[1.0]])
check(f == 12 and ll == -7.0 and (res == -5.0).all(), "fault 12: a moving-average root inside")
f, _, _, _, _, _ = varma(W[:2, :1], [], [[[2.0]]], [[1.0]])
check(f == 0, "Theta 2 with N 2: Pi_1 alone does not grow")

sys.exit(1 if failed else 0)
