# sparse_solve: 10^6 unknowns on a 1000 x 1000 grid. spsolve on the 5-point
# Laplacian and on the same grid with an upwind convection term
# (unsymmetric), and cg on the Laplacian until the residual's 2-norm is at
# most 1e-8, each with b = h^2. Prints each task's seconds and their sum.
# peer: scipy
import time

import numpy as np
import scipy.sparse as sp
import scipy.sparse.linalg as sla

m = 1000
n = m * m
k = np.arange(n)
j = k % m
east = k[j < m - 1]
west = k[j > 0]
north = k[k < n - m]
south = k[k >= m]
r = np.concatenate([k, east, west, north, south])
c = np.concatenate([k, east + 1, west - 1, north + m, south - m])
off = np.full(len(r) - n, -1.0)
lap = sp.csr_matrix((np.concatenate([np.full(n, 4.0), off]), (r, c)), shape=(n, n))
cw = off.copy()
cw[len(east) : len(east) + len(west)] = -1.5
conv = sp.csr_matrix((np.concatenate([np.full(n, 4.5), cw]), (r, c)), shape=(n, n))
b = np.ones(n) / n
t0 = time.perf_counter()
x = sla.spsolve(lap, b)
t1 = time.perf_counter()
y = sla.spsolve(conv, b)
t2 = time.perf_counter()
try:
    z, info = sla.cg(lap, b, rtol=0.0, atol=1e-8, maxiter=100000)
except TypeError:
    z, info = sla.cg(lap, b, tol=0.0, atol=1e-8, maxiter=100000)
t3 = time.perf_counter()
print("spsolpd %.6f" % (t1 - t0))
print("spsol %.6f" % (t2 - t1))
print("spcg %.6f" % (t3 - t2))
print("sparse_solve %.6f" % (t3 - t0))
