# The HDF5 files of handles.ov, written with h5py.
import h5py
import numpy as np

with h5py.File("rows.h5", "w") as f:
    f.create_dataset("grow", data=np.arange(15.0).reshape(5, 3), maxshape=(None, 3), chunks=(4, 3))
    f.create_dataset("fixed", data=np.arange(15.0).reshape(5, 3))
    f.create_dataset("line", data=np.arange(1, 11, dtype="int32"))
    f.create_dataset("cube", data=np.zeros((2, 2, 2)))
    f.create_dataset("lone", data=7.0)
    named = f.create_dataset("named", data=np.zeros((2, 4)))
    named.attrs["headers"] = np.array([[b"id", b"price", b"qty", b"region"]])
    f.create_dataset("plain", data=np.zeros((2, 4)))
    wide = f.create_dataset("wide", data=np.zeros((1, 4)))
    wide.attrs["headers"] = np.array([[b"a", b"b"], [b"c", b"d"]])
    vl = f.create_dataset("g/vlnamed", data=np.zeros((1, 2)))
    vl.attrs.create("headers", [["first", "second"]], dtype=h5py.string_dtype())
