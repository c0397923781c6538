# The NumPy peer of eig_kernels.cpp: LAPACK's eigenvalues of a 500 x 500
# complex matrix and eigenvalues with eigenvectors of a 300 x 300 real one
# (both balance first), the median of three runs each.
import time

import numpy as np

rng = np.random.default_rng(20261227)
c = rng.uniform(-1, 1, (500, 500)) + 1j * rng.uniform(-1, 1, (500, 500))
r = rng.uniform(-1, 1, (300, 300))


def median_seconds(f):
    t = []
    for _ in range(3):
        t0 = time.perf_counter()
        f()
        t.append(time.perf_counter() - t0)
    return sorted(t)[1]


print("eig_complex500 %.6f" % median_seconds(lambda: np.linalg.eigvals(c)))
print("eigv_real300 %.6f" % median_seconds(lambda: np.linalg.eig(r)))
