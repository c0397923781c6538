# sparse_ops: SciPy CSR matrices of 10^5 x 10^5 with 10^6 random entries
# each: the sum, difference and element-wise product of two of them, the
# comparison of the two with a sparse result, the product of two, the
# transpose (to CSR again), a block of 25000 rows taken by indexing, and one
# of them times a scalar; one time per operation, the mean of its
# repetitions after one that warms up (more repetitions for the short ones,
# so that each runs for at least half a second).
# peer: scipy
import time

import numpy as np
import scipy.sparse as sp

n = 10**5
nz = 10**6
rng = np.random.default_rng(3)


def random_matrix():
    return sp.csr_matrix(
        (rng.random(nz), (rng.integers(0, n, nz), rng.integers(0, n, nz))), shape=(n, n)
    )


a = random_matrix()
b = random_matrix()
c = a + b
rows = np.arange(0, 50000, 2)
tasks = [
    ("plus", 40, lambda: a + b),
    ("minus", 40, lambda: a - b),
    ("dotmult", 40, lambda: a.multiply(b)),
    ("compare", 40, lambda: a > b),
    ("product", 3, lambda: a @ b),
    ("transpose", 40, lambda: a.T.tocsr()),
    ("index", 1000, lambda: a[rows, :]),
    ("scale", 400, lambda: a * 2.5),
]
for name, reps, task in tasks:
    t0 = time.perf_counter()
    for _ in range(reps):
        c = task()
    print("sparse_ops_%s %.6f" % (name, (time.perf_counter() - t0) / reps))
