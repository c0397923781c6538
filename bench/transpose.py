# transpose: the contiguous copy of the transpose of a 1000 x 10000 matrix
# (ten times, each result replacing the last), of a 10000 x 1000 matrix (ten
# times) and of a 3000 x 3000 matrix inside a function (ten times); the time
# of one transpose each.
import time

import numpy as np

rng = np.random.default_rng(1)


def flipped(x, times):
    for _ in range(times):
        y = np.ascontiguousarray(x.T)
    return y


for key, shape in (("transpose", (1000, 10000)), ("transpose_tall", (10000, 1000))):
    x = rng.standard_normal(shape)
    t0 = time.perf_counter()
    for _ in range(10):
        y = np.ascontiguousarray(x.T)
    print("%s %.6f" % (key, (time.perf_counter() - t0) / 10))

x = rng.standard_normal((3000, 3000))
t0 = time.perf_counter()
y = flipped(x, 10)
print("transpose_proc %.6f" % ((time.perf_counter() - t0) / 10))
