# blas_threads: the peer of bench/blas_threads.ov, the same calls through
# NumPy on the same OpenBLAS (eigvalsh, eigvals and svd without vectors take
# LAPACK's dsyevd, dgeev and dgesdd paths with jobz/jobv "N", cholesky
# dpotrf, qr in mode "r" dgeqrf alone), each repeated until at least a second
# has passed after one warming call; prints the mean time of one call.
import time

import numpy as np

LEAST = 1.0


def timed(name, fn):
    fn()
    k = 0
    t0 = time.perf_counter()
    while time.perf_counter() - t0 < LEAST:
        fn()
        k += 1
    print("%s %.6f" % (name, (time.perf_counter() - t0) / k))


n = 1000
rng = np.random.default_rng(1)
x = rng.random((n, n))
y = rng.random((n, n))
s = x + x.T
a = x + n * np.eye(n)
b = rng.random((n, 1))
g = rng.random((400, 400))
w = rng.random((2000, 2000))
p = w.T @ w + 2000 * np.eye(2000)

timed("matmul", lambda: x @ y)
timed("solve", lambda: np.linalg.solve(a, b))
timed("eigh", lambda: np.linalg.eigvalsh(s))
timed("eig", lambda: np.linalg.eigvals(g))
timed("svd", lambda: np.linalg.svd(x, compute_uv=False))
timed("chol", lambda: np.linalg.cholesky(p))
timed("qr", lambda: np.linalg.qr(x, mode="r"))
