#!/usr/bin/env python3
"""The job banner torvik writes before each program file of a batch run (and
not with -nj, nor for a file before -b), and the session banner it appends to
the configured log file when it starts interactively.

    banners_test.py TORVIK
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

TORVIK = None

# ctime_r's text without its line feed, then the ids.
IDS = re.compile(r"^[A-Z][a-z]{2} [A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d \d{4}, "
                 r"pid=(\d+), tid=\d+, uid=(\d+) \( (.*) \)$")


def run(cwd, *args, stdin="", config=None):
    # An interactive session keeps its prompt history in HOME: the test's
    # folder, not the user's file.
    env = dict(os.environ, USER="bannertest", HOME=cwd)
    if config:
        env["ORVIK26_CFG"] = config
    return subprocess.run([TORVIK, *args], cwd=cwd, capture_output=True, text=True,
                          timeout=60, input=stdin, env=env)


class Banners(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix="banners."))
        os.mkdir(os.path.join(self.dir, "sub"))
        with open(os.path.join(self.dir, "sub", "job.ov"), "w") as f:
            f.write('print "ran";\n')
        with open(os.path.join(self.dir, "orvik.cfg"), "w") as f:
            f.write("err_path = /tmp\ntmp_path = /tmp\n")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def job_banners(self, stderr):
        lines = stderr.split("\n")
        return [(lines[i], lines[i + 1]) for i, line in enumerate(lines)
                if line.startswith("Job: ")]

    def test_batch_job_banner_names_file_and_directory(self):
        for arg, directory in (("sub/job.ov", "sub"),
                               (os.path.join(self.dir, "sub", "job.ov"),
                                os.path.join(self.dir, "sub"))):
            r = run(self.dir, "-b", arg)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(r.stdout.strip(), "ran")
            banners = self.job_banners(r.stderr)
            self.assertEqual(len(banners), 1, r.stderr)
            self.assertEqual(banners[0][0], "Job: job.ov ( %s )" % directory)
            m = IDS.match(banners[0][1])
            self.assertIsNotNone(m, banners[0][1])
            self.assertEqual(int(m.group(2)), os.getuid())
            self.assertEqual(m.group(3), "bannertest")

    def test_bare_file_name_names_the_current_directory(self):
        r = run(os.path.join(self.dir, "sub"), "-b", "job.ov")
        self.assertEqual(self.job_banners(r.stderr)[0][0],
                         "Job: job.ov ( %s )" % os.path.join(self.dir, "sub"))

    def test_no_banner_with_nj_or_before_b(self):
        r = run(self.dir, "-nj", "-b", "sub/job.ov")
        self.assertEqual(r.stdout.strip(), "ran")
        self.assertEqual(self.job_banners(r.stderr), [])
        r = run(self.dir, "sub/job.ov", "-b")
        self.assertEqual(self.job_banners(r.stderr), [])

    def test_session_banner_only_with_log_file(self):
        log = os.path.join(self.dir, "session.log")
        r = run(self.dir, stdin="quit\n", config=self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertFalse(os.path.exists(log))
        with open(os.path.join(self.dir, "orvik.cfg"), "a") as f:
            f.write("log_file = %s\n" % log)
        for _ in range(2):
            r = run(self.dir, stdin="quit\n", config=self.dir)
            self.assertEqual(r.returncode, 0, r.stderr)
        with open(log) as f:
            text = f.read()
        sessions = [line for line in text.split("\n") if line.startswith("Session: ")]
        self.assertEqual(len(sessions), 2, text)
        for line in sessions:
            self.assertIsNotNone(IDS.match(line[len("Session: "):]), line)
        # Batch runs write no session banner.
        run(self.dir, "-b", "sub/job.ov", config=self.dir)
        with open(log) as f:
            self.assertEqual(f.read(), text)

    def test_log_messages_that_name_a_file_end_their_line(self):
        """An engine message that names a file reaches standard error as a
        line of its own, ahead of the stamped line of the engine log: the
        path does not run into the time stamp."""
        stamp = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d"
        log = os.path.join(self.dir, "no", "such", "session.log")
        with open(os.path.join(self.dir, "orvik.cfg"), "a") as f:
            f.write("log_file = %s\n" % log)
        r = run(self.dir, "-nb", stdin="quit\n", config=self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertRegex(r.stderr, "(?m)^%s\n%s 0512 Cannot open log file : '%s'\n" %
                         (re.escape(log), stamp, re.escape(log)))
        # A configuration file that is not there: the same before the
        # terminal's own hooks are installed.
        missing = os.path.join(self.dir, "nothing")
        r = run(self.dir, "-nb", "-b", "sub/job.ov", config=missing)
        cfg = os.path.join(missing, "orvik.cfg")
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertRegex(r.stderr, "^%s\n%s 0028 Can't open configuration file : '%s'\n"
                         "Error reading configuration file %s: Can't open configuration file\n$" %
                         (re.escape(cfg), stamp, re.escape(cfg), re.escape(cfg)))


if __name__ == "__main__":
    TORVIK = sys.argv.pop(1)
    unittest.main()
