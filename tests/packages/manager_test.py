#!/usr/bin/env python3
"""The package manager end to end: two archives installed through the driver
(the first fails), the library index file it writes and rebuilds with the
engine, a real torvik program that loads the package's library and calls its
procedure, then list, info and removal.

    manager_test.py PKG_DRIVER TORVIK SCRATCH
"""
import json
import os
import shutil
import subprocess
import sys
import unittest
import zipfile

DRIVER = TORVIK = SCRATCH = None

GREET = b'proc (1) = greet(who);\n    retp("hello " $+ who);\nendp;\n'
META = {"name": "greeter", "version": "2.1", "author": "Ola Nordmann",
        "description": "Greets", "src": ["greet.src"], "dlib": ["libgreet.so"]}


class Manager(unittest.TestCase):
    def setUp(self):
        self.dir = SCRATCH
        shutil.rmtree(self.dir, ignore_errors=True)
        self.home = os.path.join(self.dir, "home")
        self.pkg = os.path.join(self.dir, "packages")
        self.cfg = os.path.join(self.dir, "cfg")
        for d in (os.path.join(self.home, "dlib"), self.pkg, self.cfg):
            os.makedirs(d)
        with open(os.path.join(self.cfg, "orvik.cfg"), "w") as f:
            f.write(f"PACKAGEDIR = {self.pkg}\nsrc_path =\nerr_path = {self.dir}\n"
                    f"tmp_path = {self.dir}\nuser_lib = off\norvik_lib = off\n")

    def manager(self, *args):
        env = dict(os.environ, ORVIK26_CFG=self.cfg)
        out = subprocess.run([DRIVER, "manager", self.home + "/", *args], env=env,
                             capture_output=True, check=True, cwd=self.dir).stdout.decode()
        return out.splitlines()

    def run_program(self, text, paths):
        """Standard output and error of a torvik program run with the library
        settings in paths."""
        run_cfg = os.path.join(self.dir, "run")
        os.makedirs(run_cfg, exist_ok=True)
        with open(os.path.join(run_cfg, "orvik.cfg"), "w") as f:
            f.write(f"{paths}src_path =\nerr_path = {self.dir}\ntmp_path = {self.dir}\n"
                    "user_lib = off\norvik_lib = off\nautoload = on\nautodelete = on\n")
        prog = os.path.join(run_cfg, "use.ov")
        with open(prog, "w") as f:
            f.write(text)
        run = subprocess.run([TORVIK, "-nb", "-b", prog], capture_output=True,
                             env=dict(os.environ, ORVIK26_CFG=run_cfg), cwd=self.dir)
        return run.stdout.decode(), run.stderr.decode()

    def archives(self):
        bad = os.path.join(self.dir, "bad.zip")
        with zipfile.ZipFile(bad, "w") as z:
            z.writestr("package.json", json.dumps({"name": "."}))
        # The good one by Debian's zip, inside one top-level folder.
        tree = os.path.join(self.dir, "tree", "greeter-2.1")
        os.makedirs(os.path.join(tree, "src"))
        os.makedirs(os.path.join(tree, "dlib"))
        with open(os.path.join(tree, "package.json"), "w") as f:
            json.dump(META, f)
        with open(os.path.join(tree, "src", "greet.src"), "wb") as f:
            f.write(GREET)
        with open(os.path.join(tree, "dlib", "libgreet-linux64.so"), "wb") as f:
            f.write(b"\x7fELF")
        good = os.path.join(self.dir, "good.zip")
        subprocess.run(["zip", "-q", "-r", "-X", good, "greeter-2.1"],
                       cwd=os.path.dirname(tree), check=True)
        return bad, good

    def test_install_rebuild_use_and_remove(self):
        bad, good = self.archives()
        lines = self.manager("install", bad, good)
        self.assertEqual(lines[-1], "result: greeter")
        self.assertIn("error: The package name '.' contains invalid characters", lines)
        builds = [l for l in lines if l.startswith("info: Build")]
        self.assertEqual(builds, ["info: Building package greeter..."])
        self.assertIn("out: Resetting source paths", lines)
        # The library build is the install's last step: the closing line
        # comes after it.
        self.assertEqual(lines[-3:-1], ["info: Successfully built package greeter",
                                        "info: Package 'greeter' installed successfully (3 files)"])

        lib_dir = os.path.join(self.pkg, "greeter", "lib")
        src = os.path.join(self.pkg, "greeter", "src", "greet.src")
        with open(os.path.join(lib_dir, "greeter.lco"), "rb") as f:
            index = f.read().decode()
        header = ("/*\n** Package: greeter\n** Version: 2.1\n** Author: Ola Nordmann\n"
                  "** Description: Greets\n*/\n\n")
        self.assertTrue(index.startswith(header + src + "\n"), index)
        self.assertRegex(index, r"\n\s+greet\s+:\s*proc")
        with open(os.path.join(self.home, "dlib", "libgreet.so"), "rb") as f:
            self.assertEqual(f.read(), b"\x7fELF")

        # A program finds the package's procedures through its library, and
        # through an absolute extra_lib_path whose "*" stands for every
        # installed package, far from the engine's home directory.
        empty_lib = os.path.join(self.dir, "nolib")
        os.makedirs(empty_lib)
        for paths in (f"lib_path = {lib_dir}\n",
                      f"lib_path = {empty_lib}\nextra_lib_path = {self.pkg}/*/lib\n"):
            with self.subTest(paths=paths):
                out, err = self.run_program('library greeter;\nprint greet("world");\n', paths)
                self.assertEqual(out, "hello world\n", err)

        self.assertEqual(self.manager("list")[-2:], ["info: Found 1 installed packages",
                                                     "info: \tgreeter : 2.1"])
        self.assertEqual([l for l in self.manager("info", "GREETER", "nope")
                          if l.startswith("package: ")],
                         ["package: greeter 2.1 1", "package: nope 0.0.0 0"])

        lines = self.manager("remove", "greeter", "ghost")
        self.assertEqual([l for l in lines if not l.startswith("info: Package path")], [
            "info: Successfully removed directory for package greeter",
            "info: [2/2] Successfully removed dlibrary for package greeter",
            "error: Package 'ghost' not found", "result: false"])
        self.assertEqual(os.listdir(self.pkg), [])
        self.assertEqual(os.listdir(os.path.join(self.home, "dlib")), [])


if __name__ == "__main__":
    DRIVER, TORVIK, SCRATCH = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    unittest.main(argv=sys.argv[:1], verbosity=1)
