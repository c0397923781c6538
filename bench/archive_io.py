# archive_io: 1000 matrices of 100 x 100 and one of 5000 x 5000 (about
# 280 MB) saved into one file with np.savez, loaded back with np.load
# touching every array, and the large one read again; the total time.
import os
import tempfile
import time

import numpy as np

rng = np.random.default_rng(1)
arrays = {"m%d" % i: rng.random((100, 100)) for i in range(1, 1001)}
arrays["big"] = rng.random((5000, 5000))
fd, name = tempfile.mkstemp(suffix=".npz")
os.close(fd)
t0 = time.perf_counter()
np.savez(name, **arrays)
with np.load(name) as z:
    loaded = {k: z[k] for k in z.files}
with np.load(name) as z:
    y = z["big"]
t1 = time.perf_counter()
os.unlink(name)
print("archive_io %.6f" % (t1 - t0))
