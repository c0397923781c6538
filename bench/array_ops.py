# array_ops: c = a * b + a over two 100 x 100 x 100 arrays, the mean of ten
# evaluations after one that warms up.
import time

import numpy as np

reps = 10
a = np.full((100, 100, 100), 0.5)
b = np.full((100, 100, 100), 1.5)
c = a * b + a
t0 = time.perf_counter()
for _ in range(reps):
    c = a * b + a
t1 = time.perf_counter()
print("array_ops %.6f" % ((t1 - t0) / reps))
