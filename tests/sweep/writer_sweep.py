#!/usr/bin/env python3
"""Every writer of the engine against what may already stand under its name.

Generated tables, each writer run by torvik as a user runs it:
- writer x name: a plain file of the user's own (replaced whole, as the
  writers always did), a link of the user's own to a file of the user's own,
  a dangling link of the user's own, a FIFO without a reader, a device, and
  (when the test runs as root, by chown to another uid) a link that another
  user made, a dangling link of another user, another user's file in a folder
  of the user's own and in a sticky folder open to all. Nothing but the plain
  file is ever removed or replaced by another file, nothing is waited on for
  ever, and nothing is written through another user's link.
- writer x file size limit (RLIMIT_FSIZE, as `ulimit -f` sets it): the run is
  not ended by SIGXFSZ, the writer reports the failed write, and a writer
  that replaces its file whole keeps the old file; the same on a small file
  system that the test mounts and fills (root only), and each writer's file
  a full device (root only: a node made by the test, never /dev/full).

    writer_sweep.py TORVIK WORKDIR
"""
import os
import resource
import shutil
import stat
import subprocess
import sys
import unittest

TORVIK = None
WORKDIR = None
STRANGER = 65534
IS_ROOT = os.geteuid() == 0

# Each writer: the file it writes, a small program writing it and printing
# FAILED when the writer reports a failure, a program whose file is far past
# the size limit, and how it writes: "whole" replaces the file through a new
# one (a failed write keeps the old file), "place" empties and writes it
# where it stands, "adds" puts a part into a file of its kind that is there
# (h5create, h5write, odawrite: a plain file of another kind is refused,
# and kept).
BIG = "x = ones(200, 200);"
WRITERS = {
    "save": ("x.fmt", "x = ones(2, 2); save x;", BIG + " save x;", "whole"),
    "datasave": ("d.fmt", 'r = datasave("d", ones(2, 2)); if r; print "FAILED"; endif;',
                 BIG + ' r = datasave("d", x); if r; print "FAILED"; endif;', "whole"),
    "save_strings": ("s.fst", 's = "ab" $| "cd"; save s;',
                     's = "ab" $| "cd"; i = 0; do while i < 12; s = s $| s; i = i + 1; endo;'
                     ' save s;', "whole"),
    "savestruct": ("st.fsr",
                   "struct T { matrix m; }; struct T t; t.m = ones(2, 2);"
                   ' r = savestruct(t, "st"); if r; print "FAILED"; endif;',
                   "struct T { matrix m; }; struct T t; t.m = ones(200, 200);"
                   ' r = savestruct(t, "st"); if r; print "FAILED"; endif;', "whole"),
    "saveall": ("whole.ocg", "x = ones(2, 2); saveall whole;", BIG + " saveall whole;", "whole"),
    "odasave": ("a.oda", 'x = ones(2, 2); r = odasave("a.oda", "x", 0, 1, 0);'
                ' if r; print "FAILED"; endif;',
                BIG + ' r = odasave("a.oda", "x", 0, 1, 0); if r; print "FAILED"; endif;', "whole"),
    "odacreate": ("c.oda", 'r = odacreate("c.oda", 1); if r; print "FAILED"; endif;',
                  'r = odacreate("c.oda", 1) + odawrite("c.oda", ones(200, 200), "m");'
                  ' if r; print "FAILED"; endif;', "place"),
    "odawrite": ("w.oda", 'r = odawrite("w.oda", ones(2, 2), "m"); if r; print "FAILED"; endif;',
                 None, "adds"),
    "output": ("o.txt", 'output file=o.txt reset; print "new"; output off;',
               'output file=o.txt reset; i = 0; do while i < 1000;'
               ' print "0123456789012345678901234567890123456789"; i = i + 1; endo;'
               ' output off;', "place"),
    "output_on": ("a.txt", 'output file=a.txt on; print "new"; output off;',
                  'output file=a.txt on; i = 0; do while i < 1000;'
                  ' print "0123456789012345678901234567890123456789"; i = i + 1; endo;'
                  ' output off;', "place"),
    "dataset": ("ds.dat", 'name = "ds"; create f = ^name with X, 2, 8;'
                ' if f < 0; print "FAILED"; else; call writer(f, ones(2, 2));'
                ' if close(f); print "FAILED"; endif; endif;',
                'name = "ds"; create f = ^name with X, 2, 8;'
                ' if f < 0; print "FAILED"; else; r = writer(f, ones(2000, 2));'
                ' if r < 2000; print "FAILED"; endif; call close(f); endif;', "place"),
    "h5create": ("h.h5", 'call h5create("h.h5", "/d", 2|2);',
                 'call h5create("h.h5", "/e", 300|300); h5write("h.h5", "/e", ones(300, 300));',
                 "adds"),
    "h5write": ("hw.h5", 'h5write("hw.h5", "/d", ones(2, 2));', None, "adds"),
    "fputs": ("f.txt", 'f = fopen("f.txt", "w"); call fputs(f, "new"); call close(f);',
              'f = fopen("f.txt", "w"); n = 0; i = 0; do while i < 1000;'
              ' n = n + fputs(f, "0123456789012345678901234567890123456789"); i = i + 1; endo;'
              ' if close(f) != 0 or n < 1000; print "FAILED"; endif;', "place"),
    "comlog": ("log.txt", "comlog file=log.txt reset; comlog off;", None, "place"),
}
# The writers whose file the name table covers: fputs is the program's own
# stream (fopen's mode says what happens), and the others are here.
NAME_WRITERS = [w for w in WRITERS if w != "fputs"]
FAILURE_MARKS = ("FAILED", "error G", "Error in")


def run(cwd, program, limit=None, timeout=30):
    with open(os.path.join(cwd, "prog.ov"), "w") as f:
        f.write(program + "\n")

    def limited():
        if limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.RLIM_INFINITY))

    r = subprocess.run([TORVIK, "-nj", "-b", "prog.ov"], cwd=cwd, capture_output=True,
                       text=True, timeout=timeout, preexec_fn=limited, stdin=subprocess.DEVNULL)
    check_sanitizers(r)
    return r


def check_sanitizers(r):
    """A sanitizer build's report (a run that ended well otherwise) is a
    failure of its own."""
    for mark in ("Sanitizer", "runtime error:"):
        if mark in r.stderr:
            raise AssertionError("sanitizer report\n" + r.stderr)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data=b"old"):
    with open(path, "wb") as f:
        f.write(data)


def fresh(name, sticky=False):
    d = os.path.join(WORKDIR, name)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    if sticky:
        os.chmod(d, 0o1777)
    return d


class WriterByName(unittest.TestCase):
    """writer x what stands under the name."""

    def check_run(self, r):
        self.assertGreaterEqual(r.returncode, 0, "ended by signal %d\n%s" % (-r.returncode,
                                                                           r.stderr))

    def plant(self, d, file, kind):
        """Plants kind under file in d; what to look at afterwards."""
        p = os.path.join(d, file)
        other = os.path.join(d, "other")
        if kind == "own_file":
            write(p)
        elif kind in ("own_link", "stranger_link"):
            write(other)
            os.symlink("other", p)
            if kind == "stranger_link":
                os.lchown(p, STRANGER, STRANGER)
        elif kind in ("own_dangling", "stranger_dangling"):
            os.symlink("missing", p)
            if kind == "stranger_dangling":
                os.lchown(p, STRANGER, STRANGER)
        elif kind == "fifo":
            os.mkfifo(p)
        elif kind == "device":
            os.mknod(p, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        elif kind in ("stranger_file", "stranger_file_sticky"):
            write(p)
            os.chown(p, STRANGER, STRANGER)
            os.chmod(p, 0o666)
        return os.lstat(p)

    def test_names_are_never_replaced_but_a_plain_file_of_the_users_own(self):
        kinds = ["own_file", "own_link", "own_dangling", "fifo"]
        if IS_ROOT:
            kinds += ["device", "stranger_link", "stranger_dangling", "stranger_file",
                      "stranger_file_sticky"]
        cases = 0
        for writer in NAME_WRITERS:
            file, small, _, how = WRITERS[writer]
            for kind in kinds:
                with self.subTest(writer=writer, kind=kind):
                    d = fresh("names", sticky=kind == "stranger_file_sticky")
                    before = self.plant(d, file, kind)
                    p = os.path.join(d, file)
                    r = run(d, small)
                    cases += 1
                    self.check_run(r)
                    said = r.stdout + r.stderr
                    after = os.lstat(p)
                    self.assertEqual(stat.S_IFMT(after.st_mode), stat.S_IFMT(before.st_mode),
                                     "the name changed kind\n" + said)
                    if kind == "own_file" and how == "adds":
                        self.assertEqual(read(p), b"old", said)
                        self.assertTrue(any(m in said for m in FAILURE_MARKS), said)
                        continue
                    if kind == "own_file":
                        self.assertNotEqual(read(p), b"old", said)
                        self.assertFalse(any(m in said for m in FAILURE_MARKS), said)
                        continue
                    self.assertEqual(after.st_ino, before.st_ino, "the name was replaced\n" + said)
                    if kind == "own_link" and how != "adds":
                        self.assertNotEqual(read(os.path.join(d, "other")), b"old", said)
                        self.assertFalse(any(m in said for m in FAILURE_MARKS), said)
                    elif kind == "stranger_link":
                        self.assertEqual(read(os.path.join(d, "other")), b"old", said)
                    elif kind == "stranger_dangling":
                        self.assertFalse(os.path.exists(os.path.join(d, "missing")), said)
                    elif kind == "device":
                        self.assertEqual(after.st_rdev, before.st_rdev)
                    elif kind == "stranger_file_sticky":
                        self.assertEqual(read(p), b"old", said)
                    if kind.startswith("stranger"):
                        self.assertEqual(after.st_uid, STRANGER)
                    # No temporary file of a replacement stays beside it.
                    left = [n for n in os.listdir(d) if n.endswith(".tmp")]
                    self.assertEqual(left, [], said)
        print("writer x name: %d cases" % cases)


class WriterUnderSizeLimit(unittest.TestCase):
    """writer x ulimit -f: an error, never SIGXFSZ; a whole-file writer keeps
    the old file."""

    def test_a_write_past_the_limit_is_the_writers_error(self):
        cases = 0
        for writer, (file, small, big, how) in WRITERS.items():
            if big is None:
                continue
            with self.subTest(writer=writer):
                d = fresh("limit")
                r = run(d, small)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                before = read(os.path.join(d, file))
                r = run(d, big, limit=16384)
                cases += 1
                said = r.stdout + r.stderr
                self.assertGreaterEqual(r.returncode, 0, "ended by signal %d\n%s" %
                                        (-r.returncode, said))
                self.assertTrue(any(m in said for m in FAILURE_MARKS),
                                "the failed write was not reported\n" + said)
                if how == "whole":
                    self.assertEqual(read(os.path.join(d, file)), before, said)
                    left = [n for n in os.listdir(d) if n.endswith(".tmp")]
                    self.assertEqual(left, [], said)
                # Without the limit the same program writes the whole file
                # and reports nothing (h5create's part is new again).
                if how == "adds":
                    os.unlink(os.path.join(d, file))
                r = run(d, big)
                said = r.stdout + r.stderr
                self.assertFalse(any(m in said for m in FAILURE_MARKS), said)
                self.assertGreater(os.path.getsize(os.path.join(d, file)), 16384, said)
        print("writer x size limit: %d cases" % cases)

    def test_printer_output_past_the_limit_is_an_error(self):
        """lprint's spool file (in the temporary folder) past the limit: the
        error G0132, as for the output file. The spool command of the test's
        own configuration prints nothing."""
        d = fresh("printer")
        with open(os.path.join(d, "orvik.cfg"), "w") as f:
            f.write("tmp_path = %s\nunix_spooler_cmd = cat \\$file > /dev/null\n" % d)
        env = dict(os.environ, ORVIK26_CFG=d, TMPDIR=d)
        program = ('i = 0; do while i < 1000; lprint "0123456789012345678901234567890123456789";'
                   ' i = i + 1; endo; print "end";')
        with open(os.path.join(d, "prog.ov"), "w") as f:
            f.write(program + "\n")
        for limit in (16384, None):
            def limited():
                if limit is not None:
                    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.RLIM_INFINITY))

            r = subprocess.run([TORVIK, "-nj", "-b", "prog.ov"], cwd=d, capture_output=True,
                               text=True, timeout=30, preexec_fn=limited, env=env,
                               stdin=subprocess.DEVNULL)
            check_sanitizers(r)
            said = r.stdout + r.stderr
            self.assertGreaterEqual(r.returncode, 0, said)
            if limit is None:
                self.assertIn("end", r.stdout, said)
                self.assertFalse(any(m in said for m in FAILURE_MARKS), said)
            else:
                self.assertIn("error G0132", said)

    def test_a_full_disk_is_the_writers_error(self):
        """A small file system of the test's own, filled up after the old
        file was written: the same as the size limit."""
        if not IS_ROOT:
            self.skipTest("mounting a small file system needs root")
        mnt = fresh("disk")
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", mnt],
                          capture_output=True).returncode != 0:
            self.skipTest("no file system can be mounted here")
        cases = 0
        try:
            for writer, (file, small, big, how) in WRITERS.items():
                if big is None:
                    continue
                with self.subTest(writer=writer):
                    for name in os.listdir(mnt):
                        os.unlink(os.path.join(mnt, name))
                    r = run(mnt, small)
                    self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                    before = read(os.path.join(mnt, file))
                    with open(os.path.join(mnt, "prog.ov"), "w") as f:
                        f.write(big + "\n")
                    # Every block taken but what the program already has.
                    try:
                        with open(os.path.join(mnt, "filler"), "wb") as f:
                            while True:
                                f.write(b"\0" * 4096)
                                f.flush()
                    except OSError:
                        pass
                    r = subprocess.run([TORVIK, "-nj", "-b", "prog.ov"], cwd=mnt,
                                       capture_output=True, text=True, timeout=30,
                                       stdin=subprocess.DEVNULL)
                    check_sanitizers(r)
                    cases += 1
                    said = r.stdout + r.stderr
                    self.assertGreaterEqual(r.returncode, 0, "ended by signal %d\n%s" %
                                            (-r.returncode, said))
                    self.assertTrue(any(m in said for m in FAILURE_MARKS),
                                    "the failed write was not reported\n" + said)
                    if how == "whole":
                        self.assertEqual(read(os.path.join(mnt, file)), before, said)
                        left = [n for n in os.listdir(mnt) if n.endswith(".tmp")]
                        self.assertEqual(left, [], said)
        finally:
            subprocess.run(["umount", mnt], capture_output=True)
        print("writer x full disk: %d cases" % cases)

    def test_a_full_device_is_the_writers_error(self):
        if not IS_ROOT:
            self.skipTest("a full device node needs root to make")
        cases = 0
        for writer in NAME_WRITERS:
            file, small, _, _ = WRITERS[writer]
            if writer == "comlog":
                continue
            with self.subTest(writer=writer):
                d = fresh("full")
                p = os.path.join(d, file)
                os.mknod(p, 0o666 | stat.S_IFCHR, os.makedev(1, 7))
                r = run(d, small)
                cases += 1
                said = r.stdout + r.stderr
                self.assertGreaterEqual(r.returncode, 0, said)
                self.assertTrue(any(m in said for m in FAILURE_MARKS),
                                "the failed write was not reported\n" + said)
                self.assertTrue(stat.S_ISCHR(os.lstat(p).st_mode), said)
        print("writer x full device: %d cases" % cases)


if __name__ == "__main__":
    TORVIK, WORKDIR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(WORKDIR, exist_ok=True)
    del sys.argv[1:3]
    unittest.main(verbosity=1)
