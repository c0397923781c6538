# blas_threads: the peer of bench/blas_threads.ov, the same calls through
# NumPy on the same OpenBLAS (eigvalsh, eigvals and svd without vectors take
# LAPACK's dsyevd, dgeev and dgesdd paths with jobz/jobv "N", cholesky
# dpotrf, qr in mode "r" dgeqrf alone), each repeated until at least a second
# has passed after one warming call; prints the mean time of one call. The
# matrices are bench/blas_threads.ov's to the last bit (the same formula).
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


def pseudo(r, c, k):
    """Values in (0, 1) from the row, the column and k, as blas_threads.ov's
    pseudo: exact integer steps in doubles."""
    i = np.arange(1, r + 1, dtype=np.float64)[:, None]
    j = np.arange(1, c + 1, dtype=np.float64)[None, :]
    u = (i * 7919 + j * 104729 + k * 13) % 1000003
    u = (u * u + 12345) % 1000003
    u = (u * u + 54321) % 1000003
    return u / 1000003


n = 1000
x = pseudo(n, n, 1)
y = pseudo(n, n, 2)
s = x + x.T
a = x + n * np.eye(n)
b = pseudo(n, 1, 3)
g = pseudo(400, 400, 4)
w = pseudo(2000, 2000, 5)
p = w.T @ w + 2000 * np.eye(2000)

timed("matmul", lambda: x @ y)
timed("solve", lambda: np.linalg.solve(a, b))
timed("eigh", lambda: np.linalg.eigvalsh(s))
timed("eig", lambda: np.linalg.eigvals(g))
timed("svd", lambda: np.linalg.svd(x, compute_uv=False))
timed("chol", lambda: np.linalg.cholesky(p))
timed("qr", lambda: np.linalg.qr(x, mode="r"))
