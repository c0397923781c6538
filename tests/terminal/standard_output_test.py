#!/usr/bin/env python3
"""A batch run whose standard output cannot take what the program prints (a
full device, a closed descriptor) ends with a failure status and says so on
standard error; one that wrote everything, or printed nothing, ends as
before. Both terminal programs, with and without -x.

    standard_output_test.py TORVIK PROFRUN
"""
import os
import subprocess
import sys
import tempfile
import unittest

PROGRAMS = {}

PRINTS = 'print "hello";\nprint seqa(1, 1, 3);\n'
QUIET = "x = 1;\n"
FAILS = 'print "before";\ny = ones(2, 1) + ones(3, 1);\n'


def run(program, source, out, flags=(), close_stdin=False):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "job.ov")
        with open(path, "w") as f:
            f.write(source)
        env = dict(os.environ, HOME=d)
        if out == "full":
            target = open("/dev/full", "w")
        elif out == "closed":
            target = subprocess.DEVNULL  # replaced below: the child closes it
        else:
            target = subprocess.PIPE
        args = [PROGRAMS[program], "-nb", "-nj", *flags, "-b", path]
        if out == "closed" or close_stdin:
            redirect = (">&- " if out == "closed" else "") + ("<&-" if close_stdin else "")
            args = ["sh", "-c", 'exec "$@" ' + redirect, "sh", *args]
        p = subprocess.run(args, cwd=d, stdout=target, stderr=subprocess.PIPE, text=True,
                           stdin=subprocess.DEVNULL, timeout=60, env=env)
        if out == "full":
            target.close()
        written = None
        if os.path.exists(os.path.join(d, "o.txt")):
            with open(os.path.join(d, "o.txt")) as f:
                written = f.read()
        return p.returncode, p.stdout, p.stderr, written


class StandardOutput(unittest.TestCase):
    def test_table(self):
        # program source, where its output goes, flags -> status, error line or None
        cases = [
            (PRINTS, "pipe", (), 0, None),
            (PRINTS, "full", (), 1, "write error on standard output"),
            (PRINTS, "closed", (), 1, "write error on standard output"),
            # torvik writes nothing for a program that prints nothing; profrun
            # still writes its collector's line there.
            (QUIET, "full", (), {"torvik": 0, "profrun": 1}, "write error on standard output"),
            (QUIET, "closed", (), {"torvik": 0, "profrun": 1}, "write error on standard output"),
            # A failed run keeps its own -x status; the write error is still told.
            (FAILS, "full", ("-x",), 15, "write error on standard output"),
            (FAILS, "pipe", ("-x",), 15, None),
            (PRINTS, "full", ("-x",), 1, "write error on standard output"),
        ]
        for program in PROGRAMS:
            for source, out, flags, status, error in cases:
                with self.subTest(program=program, source=source[:12], out=out, flags=flags):
                    code, stdout, stderr, _ = run(program, source, out, flags)
                    if isinstance(status, dict):
                        status = status[program]
                        error = error if status else None
                    self.assertEqual(code, status, stderr)
                    line = f"{program}: {error}"
                    if error:
                        self.assertIn(line, stderr.splitlines())
                    else:
                        self.assertNotIn("write error", stderr)
                    if out == "pipe" and source is PRINTS:
                        words = stdout.split()
                        start = words.index("hello")
                        self.assertEqual(words[start:start + 4], ["hello", "1.0000000", "2.0000000",
                                                                  "3.0000000"])

    def test_closed_descriptors(self):
        console = 'x = con(1, 1);\nprint "read";\n'
        to_file = ('output file = o.txt reset;\nprint "to file";\noutput off;\n'
                   'print "to screen";\n')
        for program in PROGRAMS:
            with self.subTest(program=program, closed="stdin"):
                code, stdout, stderr, _ = run(program, console, "pipe", close_stdin=True)
                self.assertIn("error G0007 : End of file encountered", stderr)
                self.assertNotIn("read", stdout.split())
            with self.subTest(program=program, closed="stdout"):
                code, stdout, stderr, written = run(program, to_file, "closed")
                self.assertEqual(written.split(), ["to", "file"])
                self.assertEqual(code, 1)
                self.assertIn(f"{program}: write error on standard output", stderr.splitlines())


if __name__ == "__main__":
    PROGRAMS["torvik"], PROGRAMS["profrun"] = map(os.path.abspath, sys.argv[1:3])
    unittest.main(argv=sys.argv[:1])
