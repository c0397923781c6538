# dataset: writing and reading a file of 10^6 rows x 10 columns as 8-byte
# doubles, 4-byte floats and 2-byte integers, in blocks of 10^4 rows and in
# one call each way (tofile/fromfile, converted to float64 when read); the
# total time of the twelve passes.
import os
import tempfile
import time

import numpy as np

n, b = 1_000_000, 10_000
rng = np.random.default_rng(1)
x = np.floor(rng.random((n, 10)) * 30000)
fd, name = tempfile.mkstemp(suffix=".dat")
os.close(fd)
t0 = time.perf_counter()
for dtype in (np.int16, np.float32, np.float64):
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
os.unlink(name)
print("dataset %.6f" % (t1 - t0))
