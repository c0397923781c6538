# array_intrinsics: sums of a 200 x 200 x 200 array along each of its three
# dimensions, its dimensions permuted by (3; 1; 2), and two such arrays
# joined along dim 3; the mean time of 20 rounds after one that warms up,
# with the time of each operation beside the total.
import time

import numpy as np

reps = 20
x = np.resize(np.arange(1000) * 0.001, (200, 200, 200))
y = np.resize(1 + np.arange(999) * 0.002, (200, 200, 200))
s = x.sum(axis=2); t = np.transpose(x, (2, 0, 1)).copy(); c = np.concatenate([x, y], axis=0)
ops = [lambda: x.sum(axis=2), lambda: x.sum(axis=1), lambda: x.sum(axis=0),
       lambda: np.transpose(x, (2, 0, 1)).copy(), lambda: np.concatenate([x, y], axis=0)]
names = ["asum1", "asum2", "asum3", "atranspose", "aconcat"]
times = [0.0] * 5
# Each result replaces the one of the round before, as in the Orvik program:
# the old one is freed once the new one is made.
results = [s, s, s, t, c]
for _ in range(reps):
    for i, op in enumerate(ops):
        t0 = time.perf_counter()
        results[i] = op()
        times[i] += time.perf_counter() - t0
times = [t / reps for t in times]
for n, t in zip(names, times):
    print("array_intrinsics_%s %.6f" % (n, t))
print("array_intrinsics %.6f" % sum(times))
