# saveload: a 10^7 x 1 matrix of random numbers (80 MB) written with np.save
# into a file under /tmp and read back with np.load, five rounds each after
# one of each; the mean time of one save (saveload_save) and of one load
# (saveload_load). saveload_flushed is np.save made as durable as Orvik's
# save: into a new file beside the old one, flushed to the disk, renamed over
# the old one and the folder flushed. The matrix read back is checked against
# the one saved.
import os
import tempfile
import time

import numpy as np

x = np.random.default_rng(1).random((10_000_000, 1))
fd, path = tempfile.mkstemp(prefix="orvik_bench_npy_", suffix=".npy")
os.close(fd)
np.save(path, x)
y = np.load(path)
reps = 5
t0 = time.perf_counter()
for _ in range(reps):
    np.save(path, x)
t1 = time.perf_counter()
for _ in range(reps):
    y = np.load(path)
t2 = time.perf_counter()
folder = os.path.dirname(path)
for _ in range(reps):
    with open(path + ".tmp", "wb") as f:
        np.save(f, x)
        f.flush()
        os.fsync(f.fileno())
    os.replace(path + ".tmp", path)
    d = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    os.fsync(d)
    os.close(d)
t3 = time.perf_counter()
os.unlink(path)
assert y.shape == x.shape and np.array_equal(y, x)
print("saveload_save %.6f" % ((t1 - t0) / reps))
print("saveload_load %.6f" % ((t2 - t1) / reps))
print("saveload_flushed %.6f" % ((t3 - t2) / reps))
