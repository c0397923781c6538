# proc_ribesl: scipy.special.ive for orders 0.3 .. 4.3 at 10^6 arguments
# spread over 0 .. 100.
import time

import numpy as np
from scipy import special

x = np.arange(10**6) * (100 / 1e6)
nu = 0.3 + np.arange(5)
t0 = time.perf_counter()
y = special.ive(nu[None, :], x[:, None])
print("proc_ribesl %.6f" % (time.perf_counter() - t0))
