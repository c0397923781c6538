#!/usr/bin/env python3
"""A library index with a syntax error, named by a program's library
statement: torvik reports the error once, with the library's path, the line
and the rest of the line, and runs nothing of the program.

    library_index_test.py TORVIK
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TORVIK = None


class BrokenIndex(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix="libindex."))
        os.mkdir(os.path.join(self.dir, "lib"))
        with open(os.path.join(self.dir, "orvik.cfg"), "w") as f:
            f.write("src_path =\nerr_path = /tmp\ntmp_path = /tmp\nlib_path = lib\n")
        # A symbol name may not begin with a digit.
        with open(os.path.join(self.dir, "lib", "broken.lco"), "w") as f:
            f.write("lib/src/more.src\n    9bad : proc : 1\n")
        with open(os.path.join(self.dir, "prog.ov"), "w") as f:
            f.write('library broken;\nprint "ran";\n')

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_syntax_error_reported_once(self):
        env = dict(os.environ, ORVIK26_CFG=self.dir, HOME=self.dir)
        r = subprocess.run([TORVIK, "-nb", "-b", "prog.ov"], cwd=self.dir, env=env,
                           capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
        path = os.path.join(self.dir, "lib", "broken.lco")
        self.assertEqual(r.stdout, "\nSyntax error in library %s, line 2:\n"
                         "   line is <9bad : proc : 1>\n" % path, r.stderr)


if __name__ == "__main__":
    TORVIK = sys.argv.pop(1)
    unittest.main()
