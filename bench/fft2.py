# fft2: the 2-D complex transform of a 1024 x 1024 matrix, the mean over 10
# calls after one that warms up.
import time

import numpy as np

reps = 10
rng = np.random.default_rng(1)
x = rng.random((1024, 1024)) + 1j * rng.random((1024, 1024))
y = np.fft.fft2(x)
t0 = time.perf_counter()
for _ in range(reps):
    y = np.fft.fft2(x)
t1 = time.perf_counter()
print("fft2 %.6f" % ((t1 - t0) / reps))
