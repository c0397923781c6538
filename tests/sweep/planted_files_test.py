#!/usr/bin/env python3
"""Files that the library writer, ovpkg and the IDE make in folders that
others may write to, each name planted first with a link (aimed at a file
that does not exist yet, or at one that must stay as it is), a FIFO, and
another user's file (made by root and given to another uid; skipped with its
reason when the test does not run as root). No run may follow the link,
wait on the FIFO, write into another user's file or wait on a lock its owner
holds; where the name is refused, the error names it.

    planted_files_test.py TORVIK OVPKG LIBORVIK SINGLEAPP_PROBE|- SCRATCH

The names, how each is made and what guards it:

  name                              made by            flags / mode                   owner check
  LIB.lco.lk (library lock)         lib statement      O_RDWR|O_CREAT|O_NOFOLLOW|     regular, this user's
                                                       O_NONBLOCK, 0600; flock
  LIB.lco (a new library)           lib statement      O_WRONLY|O_CREAT|O_EXCL|       made new
                                                       O_NOFOLLOW, 0666 & umask
  LIB.lco.BAK (backup)              lib statement      link() to a fresh .tmp name,   renamed over the name
                                                       then rename
  LIB.lco.<pid>-<n>.tmp             lib statement      O_CREAT|O_EXCL|O_NOFOLLOW      made new
  .NAME.lk (package lock)           ovpkg              O_RDWR|O_CREAT|O_NOFOLLOW|     regular, this user's
                                                       O_NONBLOCK, 0644; flock
  .ovpkg-XXXXXX (staging folder)    ovpkg              mkdtemp, 0700                  made new
  <temp>/orvik-<uid> (IDE sockets,  the IDE            mkdir 0700, then lstat         a folder, this user's,
  locks and instance table without                                                    no access for others
  XDG_RUNTIME_DIR)
  <temp>/orvik.log (IDE --debug)    the IDE's logger   O_WRONLY|O_APPEND|O_CREAT|     regular, this user's
                                                       O_NOFOLLOW, 0600

Inside the private folder (XDG_RUNTIME_DIR or <temp>/orvik-<uid>) the IDE
keeps its sockets "qtsingleapp-ORVIK-<sum>-<uid>", their "-lockfile"s, the
table's "-instances" lock and the "-table" itself; nothing else of the
single-instance machinery is in the temporary folder (the IDE's own test
plants the names it once used there).

The names with a process id or a random part cannot be planted ahead; the
table tries the others.
"""
import fcntl
import json
import os
import shutil
import subprocess
import sys
import time
import unittest
import zipfile

from ovpkg_home import make_home

TORVIK = OVPKG = LIBORVIK = PROBE = SCRATCH = None
KINDS = ("link", "fifo", "other")
OTHER_UID = 54321
LIMIT = 20


def clean_env(**more):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "ORVIKHOME26", "ORVIK26_CFG",
                        "XDG_RUNTIME_DIR", "QT_MESSAGE_PATTERN")}
    env["LC_ALL"] = "C.UTF-8"
    env.update(more)
    return env


def read(path):
    with open(path) as f:
        return f.read()


class Holder:
    """A child process holding flock on a file until stopped."""

    def __init__(self, path):
        self.process = subprocess.Popen(
            [sys.executable, "-c",
             "import fcntl, sys, time\n"
             "f = open(sys.argv[1], 'rb')\n"
             "fcntl.flock(f, fcntl.LOCK_EX)\n"
             "print('held', flush=True)\n"
             "time.sleep(600)\n", path], stdout=subprocess.PIPE)
        self.process.stdout.readline()

    def stop(self):
        self.process.kill()
        self.process.wait()
        self.process.stdout.close()


class Planted(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(SCRATCH, self.id().split(".")[-1])
        shutil.rmtree(self.dir, ignore_errors=True)
        self.victim = os.path.join(self.dir, "victim")
        os.makedirs(self.victim)
        self.holders = []

    def tearDown(self):
        for h in self.holders:
            h.stop()

    def plant(self, kind, path, lock=False):
        """Plants the kind at path; returns a check that what was planted
        (and what a link aims at) is as it was."""
        if kind == "link":
            aimed = os.path.join(self.victim, os.path.basename(path) + ".aimed")
            os.symlink(aimed, path)
            return lambda: self.assertFalse(os.path.lexists(aimed), f"{path} was followed")
        if kind == "fifo":
            os.mkfifo(path)
            return lambda: None
        with open(path, "w") as f:
            f.write("another user's\n")
        os.chown(path, OTHER_UID, OTHER_UID)
        os.chmod(path, 0o666)
        keep = os.path.join(self.victim, os.path.basename(path) + ".keep")
        os.link(path, keep)
        if lock:
            self.holders.append(Holder(path))

        def unchanged():
            self.assertEqual(read(keep), "another user's\n", f"{path} was written into")
        return unchanged

    def each_kind(self, case):
        for kind in KINDS:
            with self.subTest(kind=kind):
                if kind == "other" and os.geteuid() != 0:
                    self.skipTest("another user's file needs root to be made")
                self.tearDown()
                self.setUp()
                case(kind)

    # The library writer.
    def torvik(self, text):
        with open(os.path.join(self.dir, "orvik.cfg"), "w") as f:
            f.write(f"src_path =\nerr_path = {self.dir}\ntmp_path = {self.dir}\n"
                    "user_lib = off\norvik_lib = off\n")
        with open(os.path.join(self.dir, "prog.ov"), "w") as f:
            f.write(text)
        try:
            run = subprocess.run([TORVIK, "-nb", "-b", "prog.ov"], cwd=self.dir,
                                 capture_output=True, stdin=subprocess.DEVNULL,
                                 env=clean_env(ORVIK26_CFG=self.dir), timeout=LIMIT)
        except subprocess.TimeoutExpired:
            self.fail("the lib statement did not end")
        return run.stdout.decode() + run.stderr.decode()

    def library(self):
        lib = os.path.join(self.dir, "lib")
        os.makedirs(lib, exist_ok=True)
        for name in ("a", "b"):
            with open(os.path.join(self.dir, f"{name}.src"), "w") as f:
                f.write(f"proc (1) = {name}{name};\n    retp(1);\nendp;\n")
        return lib

    def lib(self, index, source):
        return self.torvik(f'lib "{index}" "{self.dir}/{source}.src" -leavepath;\n')

    def test_library_lock(self):
        def case(kind):
            lib = self.library()
            index = os.path.join(lib, "t.lco")
            self.lib(index, "a")
            before = read(index)
            check = self.plant(kind, index + ".lk", lock=True)
            out = self.lib(index, "b")
            check()
            self.assertIn(f"G0087 : Couldn't open '{index}.lk'", out)
            self.assertEqual(read(index), before)
        self.each_kind(case)

    def test_new_library(self):
        def case(kind):
            lib = self.library()
            index = os.path.join(lib, "n.lco")
            check = self.plant(kind, index)
            out = self.lib(index, "a")
            check()
            self.assertIn(index, out)
        self.each_kind(case)

    def test_library_backup(self):
        def case(kind):
            lib = self.library()
            index = os.path.join(lib, "t.lco")
            self.lib(index, "a")
            check = self.plant(kind, index + ".BAK")
            out = self.lib(index, "b")
            check()
            self.assertIn("bb", read(index), out)
        self.each_kind(case)

    # ovpkg.
    def test_package_lock(self):
        def case(kind):
            home, packages = make_home(self.dir, LIBORVIK)
            archive = os.path.join(self.dir, "cc.zip")
            with zipfile.ZipFile(archive, "w") as z:
                z.writestr("package.json", json.dumps({"name": "cc", "version": "1.0",
                                                       "src": ["s.src"]}))
                z.writestr("src/s.src", "proc (1) = cc1;\n    retp(1);\nendp;\n")
            lock = os.path.join(packages, ".cc.lk")
            check = self.plant(kind, lock, lock=True)
            try:
                run = subprocess.run([OVPKG, "install", archive], cwd=self.dir,
                                     capture_output=True, stdin=subprocess.DEVNULL,
                                     env=clean_env(ORVIKHOME26=home), timeout=LIMIT)
            except subprocess.TimeoutExpired:
                self.fail("the install did not end")
            check()
            out = run.stdout.decode() + run.stderr.decode()
            self.assertNotEqual(run.returncode, 0, out)
            self.assertIn(f"The lock file '{lock}' of the package 'cc' is not a file of the "
                          "user's own", out)
            self.assertFalse(os.path.exists(os.path.join(packages, "cc")))
        self.each_kind(case)

    # The IDE's stand-in for the runtime folder.
    def test_ide_folder(self):
        if PROBE == "-":
            self.skipTest("the IDE is not part of this build")

        def case(kind):
            shared = os.path.join(self.dir, "tmp")
            os.makedirs(shared)
            os.chmod(shared, 0o1777)
            folder = os.path.join(shared, "orvik-%x" % os.geteuid())
            if kind == "link":
                aimed = os.path.join(self.victim, "folder")
                os.mkdir(aimed)
                os.symlink(aimed, folder)
                check = lambda: self.assertEqual(os.listdir(aimed), [])
            elif kind == "fifo":
                os.mkfifo(folder)
                check = lambda: None
            else:
                os.mkdir(folder, 0o700)
                os.chown(folder, OTHER_UID, OTHER_UID)
                check = lambda: self.assertEqual(os.listdir(folder), [])
            env = clean_env(TMPDIR=shared, QT_QPA_PLATFORM="offscreen")
            probe = subprocess.Popen([PROBE, "serve"], stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=env)
            try:
                ready = []
                reader = __import__("threading").Thread(
                    target=lambda: ready.append(probe.stdout.readline().decode()))
                reader.start()
                reader.join(LIMIT)
                self.assertTrue(ready and ready[0].startswith("ready "), "the IDE did not start")
                check()
            finally:
                probe.kill()
                probe.wait()
                probe.stdout.close()
        self.each_kind(case)


if __name__ == "__main__":
    TORVIK, OVPKG, LIBORVIK, PROBE = sys.argv[1:5]
    SCRATCH = os.path.abspath(sys.argv[5])
    unittest.main(argv=sys.argv[:1], verbosity=2)
