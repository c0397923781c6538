# The attributes attributes.ov wrote, as h5py reads them, with the string
# cells' padding.
import h5py

with h5py.File("attr.h5", "r") as f:
    d = f["d"]
    for name in ["sa", "k", "m", "s", "a3"]:
        v = d.attrs[name]
        print(name, v.dtype, v.shape, v.tolist())
    for name in ["sa", "s"]:
        t = d.attrs.get_id(name).get_type()
        print(name, t.get_strpad() == h5py.h5t.STR_NULLTERM)
