# fftn: the complex transform of 3^5 5^3 7 = 212625 points (a row; fftn_column: a column), the mean over 1500
# calls after one that warms up; fftn_2d: the 2-D complex transform of a
# 480 x 720 matrix, the mean over 800 calls after one that warms up.
import time

import numpy as np


def timed(x, reps):
    y = np.fft.fftn(x)
    t0 = time.perf_counter()
    for _ in range(reps):
        y = np.fft.fftn(x)
    return (time.perf_counter() - t0) / reps


rng = np.random.default_rng(1)
print("fftn %.6f" % timed(rng.random(212625) + 1j * rng.random(212625), 1500))
print("fftn_column %.6f" % timed(rng.random((212625, 1)) + 1j * rng.random((212625, 1)), 1500))
print("fftn_2d %.6f" % timed(rng.random((480, 720)) + 1j * rng.random((480, 720)), 800))
