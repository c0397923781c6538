# proc_lsqr: scipy.sparse.linalg.lsqr on the same 10^5 x 10^4 matrix of 10^6
# stored elements as proc_lsqr.ov, the same b and limits.
import sys
import time

import numpy as np
from scipy import sparse
from scipy.sparse.linalg import lsqr

m, n, per = 100000, 10000, 10
k = np.arange(m * per)
i, j = k // per, k % per
vals = 1 + ((i + 3 * j) % 97) / 97
a = sparse.csr_matrix((vals, (i, (31 * i + 7919 * j) % n)), shape=(m, n))
b = vals.reshape(m, per).sum(axis=1) + (np.arange(m) % 7) / 7
t0 = time.perf_counter()
res = lsqr(a, b, atol=1e-8, btol=1e-8, conlim=1e8, iter_lim=10000)
print("proc_lsqr %.6f" % (time.perf_counter() - t0))
print("proc_lsqr istop %d, %d iterations" % (res[1], res[2]), file=sys.stderr)
