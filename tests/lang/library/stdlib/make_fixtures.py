#!/usr/bin/env python3
"""Writes the HDF5 fixtures of loadd_hdf5.ov with h5py: grid.h5 with the
data set "data" (three named columns, a NaN in the second row) and the
unnamed "g/plain", and its copy grid.odat, the HDF5 form of a data set."""
import pathlib
import shutil

import h5py
import numpy as np

here = pathlib.Path(__file__).parent
with h5py.File(here / "grid.h5", "w") as f:
    d = f.create_dataset("data", data=np.array([[1.0, 0.25, -3.0], [2.0, np.nan, 1e10], [3.0, 7.5, 0.0]]))
    d.attrs["headers"] = np.array([[b"step", b"rate", b"total"]])
    f.create_dataset("g/plain", data=np.arange(1, 7, dtype="int32").reshape(3, 2))
shutil.copyfile(here / "grid.h5", here / "grid.odat")
