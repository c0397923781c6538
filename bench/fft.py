# fft: the complex transform of 2^20 points, the mean over 10 calls after
# one that warms up.
import time

import numpy as np

reps = 10
rng = np.random.default_rng(1)
x = rng.random(1048576) + 1j * rng.random(1048576)
y = np.fft.fft(x)
t0 = time.perf_counter()
for _ in range(reps):
    y = np.fft.fft(x)
t1 = time.perf_counter()
print("fft %.6f" % ((t1 - t0) / reps))
