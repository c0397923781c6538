# peer: statsmodels
# proc_varma: 150 evaluations of statsmodels' VARMAX exact log-likelihood of a
# three-series VARMA(1,1) over 10^4 observations, the data simulated from a
# fixed innovation sequence as in proc_varma.ov.
import sys
import time
import warnings

import numpy as np
from statsmodels.tsa.statespace.varmax import VARMAX

warnings.simplefilter("ignore")
k, n = 3, 10**4
phi = np.array([[0.5, 0.1, 0], [-0.1, 0.3, 0.2], [0, 0.1, 0.4]])
theta = np.array([[0.3, 0, 0.1], [0.1, -0.2, 0], [0, 0.1, 0.25]])
L = np.array([[1, 0, 0], [0.2, 0.9, 0], [-0.1, 0.25, 1.1]])
t = np.arange(1, n + 1)[:, None]
a = (np.sin(t * np.array([0.7, 1.3, 2.9]) + np.array([0, 1, 2])) * 1.7) @ L.T
w = np.zeros((n, k))
w[0] = a[0]
for i in range(1, n):
    w[i] = phi @ w[i - 1] + a[i] - theta @ a[i - 1]
mod = VARMAX(w, order=(1, 1), trend="n", measurement_error=False)
# Its moving average has the opposite sign; the covariance by its Cholesky
# factor, row by row.
params = np.concatenate([phi.ravel(), (-theta).ravel(), L[np.tril_indices(k)]])
t0 = time.perf_counter()
for _ in range(150):
    ll = mod.loglike(params)
elapsed = time.perf_counter() - t0
print("VARMAX log-likelihood %.15g" % ll, file=sys.stderr)
print("proc_varma %.6f" % elapsed)
