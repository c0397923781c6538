# What write.ov wrote, as h5py reads it.
import h5py

with h5py.File("w.h5", "r") as f:
    for name in ["grow", "fixed", "cube", "copy", "ints"]:
        d = f[name]
        print(name, d.shape, d.dtype, d[...].tolist())
    print("long", f["long"].shape, float(f["long"][...].sum()))
