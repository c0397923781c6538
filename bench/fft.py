# fft: the complex transform of 2^20 points; fft_real: the transform of a
# real column of 2^20 points; fft_real_smooth: of a real column of
# 2^6 3^3 5^2 7 = 302400 points. Each the mean over 10 calls after one that
# warms up.
import time

import numpy as np


def timed(x):
    reps = 10
    y = np.fft.fft(x)
    t0 = time.perf_counter()
    for _ in range(reps):
        y = np.fft.fft(x)
    return (time.perf_counter() - t0) / reps


rng = np.random.default_rng(1)
print("fft %.6f" % timed(rng.random(1048576) + 1j * rng.random(1048576)))
print("fft_real %.6f" % timed(rng.random((1048576, 1))[:, 0]))
print("fft_real_smooth %.6f" % timed(rng.random((302400, 1))[:, 0]))
