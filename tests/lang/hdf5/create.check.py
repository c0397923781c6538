# The data sets create.ov made, as h5py sees them.
import h5py

def show(f, name):
    d = f[name]
    print(name, d.shape, d.maxshape, d.chunks, d.dtype)

with h5py.File("made.h5", "r") as f:
    print("old", f["old"][:].tolist())
    print("group", isinstance(f["g"], h5py.Group))
    for name in ["g/d", "tall", "both", "long", "short", "row", "ints", "doubles", "floats",
                 "i64", "u32", "u64", "chunked", "cube", "empty"]:
        show(f, name)
with h5py.File("new.h5", "r") as f:
    show(f, "a/b/c")
