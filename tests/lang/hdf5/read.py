# The data sets read.ov reads, written with h5py.
import h5py
import numpy as np

with h5py.File("in.h5", "w") as f:
    f.create_dataset("lead", data=np.arange(20.0).reshape(1, 1, 4, 5))
    f.create_dataset("r16", data=np.arange(6.0).reshape(1, 6))
    f.create_dataset("one", data=np.array([[42.0]]))
    f.create_dataset("cube", data=np.arange(24.0).reshape(2, 3, 4))
    # Element (r, c) of m is 100 r + c.
    f.create_dataset("m", data=np.add.outer(100.0 * np.arange(10), np.arange(20)))
    f.create_dataset("shorts", data=np.array([[-3, 7], [32000, 1]], dtype="int16"))
    f.create_dataset("scalar", data=7.5)
    # Data sets without elements: 0 x 5 as h5py writes it, 5 x 0, 0, 1 x 0 x 3,
    # an extendable 0 x 5, and a null data space.
    f.create_dataset("empty", data=np.zeros((0, 5)))
    f.create_dataset("empty_cols", data=np.zeros((5, 0)))
    f.create_dataset("empty_line", data=np.zeros(0))
    f.create_dataset("empty_lead", data=np.zeros((1, 0, 3)))
    f.create_dataset("empty_grow", shape=(0, 5), maxshape=(None, 5), chunks=(4, 5))
    f.create_dataset("null", data=h5py.Empty("f8"))

# Groups the reader walks before the library opens a data set: a root of
# 1200 data sets (a B-tree of two levels) holding their numbers, groups
# nested three deep, a soft link into them, a relative one, a file behind a
# user block and one of the newest format.
with h5py.File("groups.h5", "w") as f:
    for i in range(1200):
        f[f"n{i:04d}"] = np.array([[float(i)]])
    f["a/b/c/d"] = np.array([[1.0, 2.0]])
    f["s"] = h5py.SoftLink("/a/b")
    f["a/r"] = h5py.SoftLink("b/c")
with h5py.File("user_block.h5", "w", userblock_size=512) as f:
    f["g/d"] = np.array([[3.0]])
with h5py.File("latest.h5", "w", libver="latest") as f:
    f["g/d"] = np.array([[4.0]])
