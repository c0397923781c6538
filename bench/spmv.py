# spmv: a 10^6 x 10^6 sparse matrix of 10^7 random entries times a dense
# vector (SciPy's csr_matrix @ x), the mean of thirty products after one that
# warms up.
# peer: scipy
import time

import numpy as np
import scipy.sparse as sp

n = 10**6
nz = 10**7
reps = 30
rng = np.random.default_rng(1)
v = rng.random(nz)
r = rng.integers(0, n, nz)
c = rng.integers(0, n, nz)
a = sp.csr_matrix((v, (r, c)), shape=(n, n))
x = rng.random(n)
y = a @ x
t0 = time.perf_counter()
for _ in range(reps):
    y = a @ x
t1 = time.perf_counter()
print("spmv %.6f" % ((t1 - t0) / reps))
