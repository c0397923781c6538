# proc_lncdfn: scipy.special.log_ndtr on 10^7 values spread over -50 .. 10;
# three calls, the mean of a call.
# peer: scipy
import time

import numpy as np
from scipy import special

reps = 3
x = -50 + np.arange(10**7) * (60 / 1e7)
t = 0.0
for _ in range(reps):
    t0 = time.perf_counter()
    y = special.log_ndtr(x)
    t += time.perf_counter() - t0
    del y
print("proc_lncdfn %.6f" % (t / reps))
