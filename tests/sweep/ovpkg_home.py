"""The home folder of an ovpkg run of the sweeps: its orvik.cfg naming a package
directory of its own, with no libraries on, and liborvik beside it."""

import os


def make_home(folder, liborvik):
    """Makes folder/home with its packages directory; returns both paths."""
    home = os.path.join(folder, "home")
    packages = os.path.join(home, "packages")
    os.makedirs(os.path.join(home, "dlib"))
    os.makedirs(packages)
    with open(os.path.join(home, "orvik.cfg"), "w") as f:
        f.write(f"PACKAGEDIR = {packages}\nsrc_path =\nerr_path = {folder}\n"
                f"tmp_path = {folder}\nuser_lib = off\norvik_lib = off\n")
    os.symlink(liborvik, os.path.join(home, "liborvik.so"))
    return home, packages
