# conv: the full convolution of 10^6 by 10^3 elements, the mean over 5 calls
# after one that warms up.
import time

import numpy as np

reps = 5
rng = np.random.default_rng(1)
x = rng.random(1000000)
z = rng.random(1000)
y = np.convolve(x, z)
t0 = time.perf_counter()
for _ in range(reps):
    y = np.convolve(x, z)
t1 = time.perf_counter()
print("conv %.6f" % ((t1 - t0) / reps))
