# h5write: a 4000 x 4000 double matrix written with h5py into a new
# contiguous data set and a new one of 256 x 256 chunks (created, then
# written whole); three rounds, the total time.
import os
import tempfile
import time

import h5py
import numpy as np

n = 4000
x = np.random.default_rng(1).random((n, n))
folder = tempfile.mkdtemp(prefix="orvik_bench_h5_")
plain, chunked = os.path.join(folder, "plain.h5"), os.path.join(folder, "chunked.h5")
total = 0.0
for _ in range(3):
    t0 = time.perf_counter()
    with h5py.File(plain, "w") as f:
        f.create_dataset("d", shape=(n, n), dtype="f8")[...] = x
    with h5py.File(chunked, "w") as f:
        f.create_dataset("d", shape=(n, n), dtype="f8", chunks=(256, 256))[...] = x
    total += time.perf_counter() - t0
    os.unlink(plain)
    os.unlink(chunked)
os.rmdir(folder)
print("h5write %.6f" % total)
