# rndu: the mean time of one 5000 x 5000 draw of uniform numbers on [0, 1)
# over three draws, after one small draw: the Generator's method, then the
# legacy global functions on a line of their own.
import time

import numpy as np

reps = 3
rng = np.random.default_rng()
x = rng.random((10, 10))


def mean_time(draw):
    t0 = time.perf_counter()
    for _ in range(reps):
        draw()
    return (time.perf_counter() - t0) / reps


print("rndu %.6f" % mean_time(lambda: rng.random((5000, 5000))))
print("rndu_legacy %.6f" % mean_time(lambda: np.random.rand(5000, 5000)))
