# The HDF5 files of handle_queries.ov, written with h5py: data sets that carry
# column types through "odat_version" and "types", and an integer data set.
import h5py
import numpy as np

with h5py.File("typed.h5", "w") as f:
    d = f.create_dataset("v1", data=np.arange(15.0).reshape(5, 3))
    d.attrs["odat_version"] = np.array([[1.0]])
    d.attrs["types"] = np.array([[1.0, 0.0, 1.0]])
    d = f.create_dataset("v2", data=np.arange(6.0).reshape(2, 3))
    d.attrs["odat_version"] = np.array([2.0])
    d.attrs["types"] = np.array([1.0, 0.0, 1.0])
    d = f.create_dataset("short", data=np.arange(8.0).reshape(2, 4))
    d.attrs["odat_version"] = np.array([1.0])
    d.attrs["types"] = np.array([0.7, 0.0])
    f.create_dataset("ints", data=np.arange(8, dtype=np.int32).reshape(4, 2))
