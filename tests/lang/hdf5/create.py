# An existing file that h5create adds its data sets to.
import h5py

with h5py.File("made.h5", "w") as f:
    f.create_dataset("old", data=[1.0, 2.0])
