# Attributes that other HDF5 writers make: variable-length strings (h5py's
# default for Python texts), fixed-length strings, integers of one and three
# dimensions.
import h5py
import numpy as np

with h5py.File("attr.h5", "w") as f:
    d = f.create_dataset("d", data=np.zeros((2, 2)))
    d.attrs.create("vl", [["north", "south"], ["", "west"]], dtype=h5py.string_dtype())
    d.attrs.create("vl1", ["only"], dtype=h5py.string_dtype())
    d.attrs["fixed"] = np.array([b"ab", b"c"])
    d.attrs["n1"] = np.array([1, 2, 3], dtype="int32")
    d.attrs["n3"] = np.arange(8, dtype="int64").reshape(2, 2, 2)
