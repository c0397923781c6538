#!/usr/bin/env python3
"""Paths that a file gives, opened by the engine and ovpkg: each place is
tried with a FIFO that no one writes, /dev/zero and a folder where a file is
expected. No run may wait for ever or read without end: each ends within its
time, and where the place reports, the error names the file refused.

    special_files_test.py TORVIK OVPKG LIBORVIK SCRATCH

The places: a library index's file line (a call of a symbol listed under
it, a structure type listed under it), the index a library statement names, an #include line, the index and
the file lines of a lib statement, an HDF5 external link (h5read and
loadd's "h5://"), a package's package.json and the sources its manifest
lists (ovpkg), and the log file a configuration names.
"""
import json
import os
import shutil
import subprocess
import sys
import unittest
import zipfile

from ovpkg_home import make_home

TORVIK = OVPKG = LIBORVIK = SCRATCH = None
KINDS = ("fifo", "zero", "folder")
LIMIT = 20  # seconds a case may take at most; each takes well under one


def clean_env(**more):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ORVIKHOME26",
                        "ORVIK26_CFG", "HDF5_EXT_PREFIX")}
    env["LC_ALL"] = "C.UTF-8"
    env.update(more)
    return env


def plant(path, kind):
    """A special file of the kind at path."""
    if kind == "fifo":
        os.mkfifo(path)
    elif kind == "zero":
        os.symlink("/dev/zero", path)
    else:
        os.mkdir(path)


class SpecialFiles(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(SCRATCH, self.id().split(".")[-1])
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(os.path.join(self.dir, "lib"))
        self.cfg = (f"src_path =\nerr_path = {self.dir}\ntmp_path = {self.dir}\nlib_path = lib\n"
                    "user_lib = off\norvik_lib = off\nautoload = on\nautodelete = on\n")

    def config(self, extra=""):
        with open(os.path.join(self.dir, "orvik.cfg"), "w") as f:
            f.write(self.cfg + extra)

    def run_program(self, text):
        with open(os.path.join(self.dir, "prog.ov"), "w") as f:
            f.write(text)
        try:
            run = subprocess.run([TORVIK, "-nb", "-b", "prog.ov"], cwd=self.dir,
                                 capture_output=True, stdin=subprocess.DEVNULL,
                                 env=clean_env(ORVIK26_CFG=self.dir), timeout=LIMIT)
        except subprocess.TimeoutExpired:
            self.fail("the run did not end")
        return run.returncode, run.stdout.decode(errors="replace") + run.stderr.decode(
            errors="replace")

    def special(self, kind, name):
        path = os.path.join(self.dir, name)
        plant(path, kind)
        return path

    def each_kind(self, case):
        for kind in KINDS:
            with self.subTest(kind=kind):
                self.setUp()
                case(kind)

    def test_index_file_line(self):
        def case(kind):
            self.config()
            path = "/dev/zero" if kind == "zero" else self.special(kind, "src.src")
            with open(os.path.join(self.dir, "lib", "t.lco"), "w") as f:
                f.write(f"{path}\n    zz : proc : 1\n")
            rc, out = self.run_program("library t;\nprint zz;\n")
            self.assertIn(f"G0085 : Invalid file type '{path}'", out)
        self.each_kind(case)

    def test_index_structure_line(self):
        # A structure type listed under the file line: its definition is
        # read from that file when a program declares the type.
        def case(kind):
            self.config()
            path = "/dev/zero" if kind == "zero" else self.special(kind, "types.src")
            with open(os.path.join(self.dir, "lib", "t.lco"), "w") as f:
                f.write(f"{path}\n    struct point : definition : 1\n")
            rc, out = self.run_program("library t;\nstruct point p;\nprint 1;\n")
            self.assertIn(f"G0085 : Invalid file type '{path}'", out)
        self.each_kind(case)

    def test_library_statement_index(self):
        def case(kind):
            self.config()
            self.special(kind, "lib/t.lco")
            rc, out = self.run_program("library t;\nprint 1;\n")
            self.assertIn("G0290 : Library not found 't'", out)
        self.each_kind(case)

    def test_include_line(self):
        def case(kind):
            self.config()
            path = "/dev/zero" if kind == "zero" else self.special(kind, "part.src")
            rc, out = self.run_program(f"#include {path}\nprint 1;\n")
            self.assertIn(path, out)
            self.assertRegex(out, r"G0085|G0014")
        self.each_kind(case)

    def test_lib_statement_index(self):
        def case(kind):
            self.config()
            path = self.special(kind, "lib/t.lco")
            with open(os.path.join(self.dir, "a.src"), "w") as f:
                f.write("proc (1) = aa;\n    retp(1);\nendp;\n")
            rc, out = self.run_program(f'lib "{path}" "{self.dir}/a.src" -leavepath;\n')
            self.assertIn(path, out)
        self.each_kind(case)

    def test_lib_statement_file_lines(self):
        def case(kind):
            self.config()
            path = "/dev/zero" if kind == "zero" else self.special(kind, "src.src")
            index = os.path.join(self.dir, "lib", "t.lco")
            with open(index, "w") as f:
                f.write(f"{path}\n    zz : proc : 1\n")
            rc, out = self.run_program(f'lib "{index}" -build -leavepath;\n')
            self.assertIn(path, out)
        self.each_kind(case)

    def test_source_path_search(self):
        # A name searched along src_path passes over what stands there under
        # that name and is no regular file, and takes the file of a later
        # directory: the program named on the command line, a run statement
        # and an #include line alike.
        def case(kind):
            first, second = os.path.join(self.dir, "first"), os.path.join(self.dir, "second")
            os.makedirs(first)
            os.makedirs(second)
            self.config(f"src_path = {first};{second}\n")
            plant(os.path.join(first, "found.ov"), kind)
            with open(os.path.join(second, "found.ov"), "w") as f:
                f.write('print "the regular file";\n')
            roads = {
                "command line": [TORVIK, "-nb", "-b", "found.ov"],
                "run": [TORVIK, "-nb", "-b", "prog.ov"],
                "#include": [TORVIK, "-nb", "-b", "inc.ov"],
            }
            with open(os.path.join(self.dir, "prog.ov"), "w") as f:
                f.write("run found.ov;\n")
            with open(os.path.join(self.dir, "inc.ov"), "w") as f:
                f.write("#include found.ov\n")
            for road, command in roads.items():
                try:
                    run = subprocess.run(command, cwd=self.dir, capture_output=True,
                                         stdin=subprocess.DEVNULL,
                                         env=clean_env(ORVIK26_CFG=self.dir), timeout=LIMIT)
                except subprocess.TimeoutExpired:
                    self.fail(f"{road}: the run did not end")
                self.assertIn("the regular file", run.stdout.decode(errors="replace"), road)
        self.each_kind(case)

    def h5_fixture(self, kind):
        target = "/dev/zero" if kind == "zero" else self.special(kind, "ext.h5")
        script = ("import h5py\n"
                  f"with h5py.File({os.path.join(self.dir, 'links.h5')!r}, 'w') as f:\n"
                  f"    f['to'] = h5py.ExternalLink({target!r}, '/d')\n"
                  f"    f['g/deep'] = h5py.ExternalLink("
                  f"{target if kind == 'zero' else os.path.basename(target)!r}, '/d')\n")
        subprocess.run([sys.executable, "-c", script], check=True, cwd=self.dir, timeout=60)
        return target

    def test_hdf5_external_link(self):
        def case(kind):
            self.config()
            target = self.h5_fixture(kind)
            for dataset in ("to", "g/deep"):
                rc, out = self.run_program(f'x = h5read("links.h5", "{dataset}");\nprint 1;\n')
                self.assertIn("which is not a regular file", out, dataset)
                self.assertIn(os.path.basename(target), out, dataset)
        self.each_kind(case)

    def test_loadd_hdf5_name(self):
        def case(kind):
            self.config()
            # The standard library of the build, where loadd is listed.
            os.symlink(os.path.join(os.path.dirname(TORVIK), "lib", "orvik.lco"),
                       os.path.join(self.dir, "lib", "orvik.lco"))
            target = self.h5_fixture(kind)
            rc, out = self.run_program('library orvik;\nx = loadd("h5://links.h5/to");\n'
                                       'print 1;\n')
            self.assertIn("which is not a regular file", out)
            self.assertIn(os.path.basename(target), out)
        self.each_kind(case)

    def test_log_file_key(self):
        def case(kind):
            if kind == "zero":
                return  # written into like any device
            path = self.special(kind, "orvik.log")
            self.config(f"log_file = {path}\n")
            # The session's log is opened by an interactive start.
            try:
                run = subprocess.run([TORVIK, "-nb"], cwd=self.dir, capture_output=True,
                                     input=b"print 7;\n", env=clean_env(ORVIK26_CFG=self.dir),
                                     timeout=LIMIT)
            except subprocess.TimeoutExpired:
                self.fail("the session did not end")
            self.assertIn(f"Cannot open log file : '{path}'", run.stderr.decode())
        self.each_kind(case)

    def ovpkg_home(self):
        return make_home(self.dir, LIBORVIK)

    def ovpkg(self, home, *args):
        try:
            run = subprocess.run([OVPKG, *args], cwd=self.dir, capture_output=True,
                                 stdin=subprocess.DEVNULL, env=clean_env(ORVIKHOME26=home),
                                 timeout=LIMIT)
        except subprocess.TimeoutExpired:
            self.fail(f"ovpkg {' '.join(args)} did not end")
        return run.returncode, run.stdout.decode() + run.stderr.decode()

    def test_package_manifest(self):
        def case(kind):
            home, packages = self.ovpkg_home()
            os.makedirs(os.path.join(packages, "zz"))
            self.special(kind, "home/packages/zz/package.json")
            rc, out = self.ovpkg(home, "list")
            self.assertEqual(rc, 0, out)
            self.assertNotIn("zz", out)
        self.each_kind(case)

    def test_package_sources(self):
        def case(kind):
            home, packages = self.ovpkg_home()
            archive = os.path.join(self.dir, "cc.zip")
            with zipfile.ZipFile(archive, "w") as z:
                z.writestr("package.json", json.dumps({"name": "cc", "version": "1.0",
                                                       "src": ["s.src"]}))
                z.writestr("src/s.src", "proc (1) = cc1;\n    retp(1);\nendp;\n")
            rc, out = self.ovpkg(home, "install", archive)
            self.assertEqual(rc, 0, out)
            source = os.path.join(packages, "cc", "src", "s.src")
            os.remove(source)
            plant(source, kind)
            rc, out = self.ovpkg(home, "refresh", "cc")
            self.assertNotEqual(rc, 0, out)
            self.assertIn("s.src", out)
        self.each_kind(case)


if __name__ == "__main__":
    TORVIK, OVPKG, LIBORVIK = sys.argv[1:4]
    SCRATCH = os.path.abspath(sys.argv[4])
    unittest.main(argv=sys.argv[:1] + sys.argv[5:], verbosity=2)
