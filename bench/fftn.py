# fftn: the complex transform of 3^5 5^3 7 = 212625 points, the mean over 50
# calls after one that warms up.
import time

import numpy as np

reps = 50
rng = np.random.default_rng(1)
x = rng.random(212625) + 1j * rng.random(212625)
y = np.fft.fft(x)
t0 = time.perf_counter()
for _ in range(reps):
    y = np.fft.fft(x)
t1 = time.perf_counter()
print("fftn %.6f" % ((t1 - t0) / reps))
