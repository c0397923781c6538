# rndn: the mean time of one 5000 x 5000 draw of standard normal numbers (Orvik and R by inversion)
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


print("rndn %.6f" % mean_time(lambda: rng.standard_normal((5000, 5000))))
print("rndn_legacy %.6f" % mean_time(lambda: np.random.randn(5000, 5000)))
