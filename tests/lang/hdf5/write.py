# A three-dimensional data set for write.ov to read and write back.
import h5py
import numpy as np

with h5py.File("w.h5", "w") as f:
    f.create_dataset("source", data=np.arange(8.0).reshape(2, 2, 2))
