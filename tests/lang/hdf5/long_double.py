# The data set and attribute long_double.ov reads: x86's 80-bit extended
# precision in 16 bytes (NumPy's longdouble), written with h5py.
import h5py
import numpy as np

with h5py.File("ld.h5", "w") as f:
    f.create_dataset("ld", data=np.array([[1.5, -2.25], [np.longdouble("1e400"), 0.1]],
                                         dtype=np.longdouble))
    f["ld"].attrs["a"] = np.array([3.25], dtype=np.longdouble)
