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
