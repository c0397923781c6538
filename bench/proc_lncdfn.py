# proc_lncdfn: scipy.special.log_ndtr on 10^7 values spread over -50 .. 10.
# peer: scipy
import time

import numpy as np
from scipy import special

x = -50 + np.arange(10**7) * (60 / 1e7)
t0 = time.perf_counter()
y = special.log_ndtr(x)
print("proc_lncdfn %.6f" % (time.perf_counter() - t0))
