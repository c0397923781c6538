#!/usr/bin/env python3
"""The tasks of a threadfor print side by side: each line that a task prints
comes out whole, never with pieces of another task's line inside it.

    threadfor_print_test.py TORVIK
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TORVIK = None

TASKS = 64
# Each task prints a row of 12 numbers, written element by element.
PROGRAM = """format /rd 6,0;
threadfor i (1, %d, 1);
    x = seqa(i * 100, 1, 12)';
    print x;
threadendfor;
""" % TASKS


class ThreadforPrint(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix="tfprint."))
        with open(os.path.join(self.dir, "orvik.cfg"), "w") as f:
            f.write("err_path = /tmp\ntmp_path = /tmp\n")
        with open(os.path.join(self.dir, "prog.ov"), "w") as f:
            f.write(PROGRAM)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_lines_of_tasks_do_not_mix(self):
        want = sorted("".join("%6d " % (i * 100 + k) for k in range(12))
                      for i in range(1, TASKS + 1))
        env = dict(os.environ, ORVIK26_CFG=self.dir, HOME=self.dir)
        for _ in range(5):
            r = subprocess.run([TORVIK, "-nb", "-b", "prog.ov"], cwd=self.dir, env=env,
                               capture_output=True, text=True, timeout=60,
                               stdin=subprocess.DEVNULL)
            self.assertEqual(r.returncode, 0, r.stderr)
            got = sorted(l for l in r.stdout.split("\n") if l.strip())
            self.assertEqual(got, want)


if __name__ == "__main__":
    TORVIK = sys.argv.pop(1)
    unittest.main()
