#!/usr/bin/env python3
"""Commands piped into an interactive torvik after a command that asks for
an answer (the console input of cons, the Browse prompt): the answer takes
its own line only, and the lines after it still reach the prompt.

    piped_answers_test.py TORVIK
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TORVIK = None


class PipedAnswers(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix="piped."))
        with open(os.path.join(self.dir, "orvik.cfg"), "w") as f:
            f.write("err_path = /tmp\ntmp_path = /tmp\n")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def session(self, text):
        env = dict(os.environ, ORVIK26_CFG=self.dir, HOME=self.dir)
        r = subprocess.run([TORVIK, "-nb"], cwd=self.dir, env=env, input=text,
                           capture_output=True, text=True, timeout=60)
        return r.stdout

    def test_lines_after_an_answer_reach_the_prompt(self):
        cases = [
            # cons takes "hello"; the print after it runs.
            ("x = cons\nhello\nprint x\n", ["hello"]),
            # An empty answer ends browse; the next command runs.
            ("browse\n\nprint 7\n", ["       7.0000000 "]),
            # Both, one after the other.
            ("x = cons\nabc\nbrowse\n\nprint x\nprint 8\n", ["abc", "       8.0000000 "]),
        ]
        for text, wanted in cases:
            out = self.session(text)
            lines = [l.replace("(orvik) ", "") for l in out.split("\n")]
            for w in wanted:
                self.assertIn(w, lines, "%r gave %r" % (text, out))


if __name__ == "__main__":
    TORVIK = sys.argv.pop(1)
    unittest.main()
