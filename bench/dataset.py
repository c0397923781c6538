# dataset: writing and reading a file of 10^6 rows x 10 columns as 8-byte
# doubles, 4-byte floats and 2-byte integers, in blocks of 10^4 rows and in
# one call each way (tofile/fromfile, converted to float64 when read), six
# times over; the time of the passes of each element size (dataset_8, dataset_4,
# dataset_2).
import os
import tempfile
import time

import numpy as np

n, b = 1_000_000, 10_000
rng = np.random.default_rng(1)
x = np.floor(rng.random((n, 10)) * 30000)
fd, name = tempfile.mkstemp(suffix=".dat")
os.close(fd)
for dtype in (np.int16, np.float32, np.float64):
    t0 = time.perf_counter()
    for _ in range(6):
        with open(name, "wb") as f:
            for i in range(0, n, b):
                x[i:i + b].astype(dtype).tofile(f)
        with open(name, "rb") as f:
            for i in range(0, n, b):
                y = np.fromfile(f, dtype=dtype, count=b * 10).astype(np.float64).reshape(b, 10)
        with open(name, "wb") as f:
            x.astype(dtype).tofile(f)
        with open(name, "rb") as f:
            y = np.fromfile(f, dtype=dtype).astype(np.float64).reshape(n, 10)
    t1 = time.perf_counter()
    print("dataset_%d %.6f" % (np.dtype(dtype).itemsize, t1 - t0))
os.unlink(name)
