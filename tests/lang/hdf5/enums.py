# The enum data sets enums.ov reads, written with h5py: enums over signed
# and unsigned integers of several widths, h5py's booleans (an enum of
# FALSE 0 and TRUE 1), a chunked and compressed enum, and an enum attribute.
import h5py
import numpy as np

colour = h5py.enum_dtype({"RED": -1, "GREEN": 5, "BLUE": 100}, basetype="i1")
wide = h5py.enum_dtype({"LOW": 0, "HIGH": 65535}, basetype="<u2")
huge = h5py.enum_dtype({"ONE": 1, "BIG": 2**40 + 1}, basetype=">u8")
with h5py.File("enums.h5", "w") as f:
    f.create_dataset("colour", data=np.array([[-1, 5, 100], [100, -1, 5]], dtype="i1"), dtype=colour)
    f.create_dataset("wide", data=np.array([65535, 0, 65535], dtype="<u2"), dtype=wide)
    f.create_dataset("huge", data=np.array([2**40 + 1, 1], dtype=">u8"), dtype=huge)
    f.create_dataset("flags", data=np.array([True, False, True]))
    f.create_dataset("packed", data=np.tile(np.array([5, 100, -1], dtype="i1"), (4, 2))[:, :2], dtype=colour,
                     chunks=(2, 2), compression="gzip", shuffle=True, fletcher32=True)
    f["colour"].attrs.create("code", np.array([[5, -1]], dtype="i1"), dtype=colour)
