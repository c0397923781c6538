#!/usr/bin/env python3
"""profrun on programs that clear their workspace while they run (new at the
top level, in a procedure and inside loops, system in a procedure): the
workspace renews its list of source files, but the profile names the files
of its lines from that list after the run, so the run ends as torvik's does
(its output and exit code) and the JSON profile still names the program.

    profrun_workspace_new_test.py PROFRUN TORVIK
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

PROFRUN = None
TORVIK = None

PROGRAMS = {
    "top_level": 'x = 5;\nprint "a";\nnew;\nprint "b";\n',
    "in_procedure": ("proc f(y);\n    local z;\n    z = y + 1;\n    new;\n    retp(z);\nendp;\n"
                     'x = 5;\nprint f(x);\nprint "after";\n'),
    "in_loops": ("x = 5;\nif x > 2;\n    i = 0;\n    do while i < 3;\n        i = i + 1;\n"
                 '        if i == 2; new; endif;\n        print i;\n    endo;\nendif;\n'
                 'print "after";\n'),
    "system_in_procedure": ("proc f(x);\n    local y;\n    y = x + 1;\n    system;\n    retp(y);\n"
                            'endp;\nprint "a";\nprint f(1);\nprint "b";\n'),
}

# profrun's own lines around the program's output.
PROFRUN_LINES = ("Collector data file:", "Writing profile data to:", "  Procedures:")


class WorkspaceNew(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix="profrun_new."))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def run_program(self, program, name):
        path = os.path.join(self.dir, name + ".ov")
        with open(path, "w") as f:
            f.write(program)
        return [subprocess.run([tool, "-nb", "-x", "-b", path], cwd=self.dir,
                               capture_output=True, text=True, timeout=60,
                               stdin=subprocess.DEVNULL) for tool in (TORVIK, PROFRUN)], path

    def test_the_run_ends_as_torviks_and_its_profile_names_the_program(self):
        for name, program in PROGRAMS.items():
            with self.subTest(name):
                for old in os.listdir(self.dir):
                    os.unlink(os.path.join(self.dir, old))
                (plain, profiled), path = self.run_program(program, name)
                self.assertEqual(profiled.returncode, plain.returncode, profiled.stderr)
                output = [line for line in profiled.stdout.splitlines()
                          if line and not line.startswith(PROFRUN_LINES)]
                self.assertEqual(output, [line for line in plain.stdout.splitlines() if line])
                with open(os.path.join(self.dir, "orvikprof_0001.json")) as f:
                    profile = json.load(f)
                self.assertIn(path, profile["files"].values())


if __name__ == "__main__":
    PROFRUN, TORVIK = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
