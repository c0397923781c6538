# h5read: reading a 4000 x 4000 double data set, stored contiguously and in
# chunks of 256 x 256, whole, as a 1000 x 1000 hyperslab, and in blocks of
# 1000 rows, with h5py over the same Debian HDF5 (each read opens the file,
# as Orvik's h5read does); three rounds, the total time of the reads (h5read).
# Then a table of 20,190 rows x 10 columns read whole 3200 times, each read
# opening the file (h5read_table).
import os
import tempfile
import time

import h5py
import numpy as np

n = 4000
x = np.random.default_rng(1).random((n, n))
folder = tempfile.mkdtemp(prefix="orvik_bench_h5_")
plain, chunked = os.path.join(folder, "plain.h5"), os.path.join(folder, "chunked.h5")
with h5py.File(plain, "w") as f:
    f.create_dataset("d", data=x)
with h5py.File(chunked, "w") as f:
    f.create_dataset("d", data=x, chunks=(256, 256))
t0 = time.perf_counter()
for _ in range(3):
    for name in (plain, chunked):
        with h5py.File(name, "r") as f:
            y = f["d"][...]
        with h5py.File(name, "r") as f:
            y = f["d"][1500:2500, 1500:2500]
        with h5py.File(name, "r") as f:
            d = f["d"]
            for i in range(0, n, 1000):
                y = d[i:i + 1000]
t1 = time.perf_counter()
os.unlink(plain)
os.unlink(chunked)
print("h5read %.6f" % (t1 - t0))
table = os.path.join(folder, "table.h5")
with h5py.File(table, "w") as f:
    f.create_dataset("d", data=np.random.default_rng(2).random((20190, 10)))
t0 = time.perf_counter()
for _ in range(3200):
    with h5py.File(table, "r") as f:
        y = f["d"][...]
t1 = time.perf_counter()
os.unlink(table)
os.rmdir(folder)
print("h5read_table %.6f" % (t1 - t0))
