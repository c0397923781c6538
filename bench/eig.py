# eig: the eigenvalues of a symmetric 1000 x 1000 matrix x + x' through
# eigvalsh, the whole of ten calls after one that warms the library up.
import time

import numpy as np

n = 1000
reps = 10
rng = np.random.default_rng(1)
x = rng.random((n, n))
a = x + x.T
v = np.linalg.eigvalsh(a)
t0 = time.perf_counter()
for _ in range(reps):
    v = np.linalg.eigvalsh(a)
t1 = time.perf_counter()
print("eig %.6f" % (t1 - t0))
