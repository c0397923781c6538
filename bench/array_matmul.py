# array_matmul: the batched product of 1000 slices of 50 x 50 by 1000 slices
# of 50 x 50, the mean of five products after one that warms up.
import time

import numpy as np

reps = 5
a = np.full((1000, 50, 50), 0.25)
b = np.full((1000, 50, 50), 0.75)
c = np.matmul(a, b)
t0 = time.perf_counter()
for _ in range(reps):
    c = np.matmul(a, b)
t1 = time.perf_counter()
print("array_matmul %.6f" % ((t1 - t0) / reps))
