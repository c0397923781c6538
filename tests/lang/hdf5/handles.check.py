# What handles.ov wrote: two rows appended to "grow", two rows of "fixed"
# written over.
import h5py

with h5py.File("rows.h5", "r") as f:
    grow = f["grow"]
    print(grow.shape, grow.maxshape)
    print(grow[5:].tolist())
    print(f["fixed"][:].tolist())
