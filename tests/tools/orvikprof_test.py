#!/usr/bin/env python3
"""orvikprof over collector files: real ones that profrun writes (compared
with the independent reader of profile_reader.py) and hand-written ones whose
reports are worked out by hand.

    orvikprof_test.py ORVIKPROF PROFRUN TERMINAL_TESTS_DIR
"""
import os
import resource
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import profile_reader  # noqa: E402

ORVIKPROF = PROFRUN = TESTS = None

EQUALS = "=" * 78
DASHES = "-" * 78
PROC_HEAD = ["", "      exclusive       total           times       procedure",
             "      time            time            called      name", DASHES]
LINE_HEAD = ["", "        time         count   line   file", DASHES]


def proc_row(exclusive_us, total_us, calls, name):
    return "%14.6f  %14.6f  %12.0f      %s" % (exclusive_us / 1e6, total_us / 1e6, calls, name)


def line_row(time_us, count, line, name):
    return "%14.6f  %10.0f  %5d   %s" % (time_us / 1e6, count, line, name)


def text(lines):
    return "".join(line + "\n" for line in lines)


# main calls f three times from line 2, each call 10 microseconds long.
THREE_CALLS = """! file 1 /p/a.ov
+ (main)  0
. 1 1 0
. 1 2 100
+ f 200
. 1 9 200
- f 210
. 1 2 210
+ f 300
. 1 9 300
- f 310
. 1 2 310
+ f 400
. 1 9 400
- f 410
. 1 2 410
. 1 3 500
- (main)  1000
"""
THREE_CALLS_PROCS = [proc_row(970, 1000, 1, "(main)"), proc_row(30, 30, 3, "f")]
THREE_CALLS_LINES = [line_row(500, 1, 3, "/p/a.ov"), line_row(400, 1, 2, "/p/a.ov")]

NAMES = """! file 1 /p/b.ov
+ (main)  0
. 1 1 0
. 1 2 10
+ Beta 20
- Beta 50
. 1 2 50
. 1 3 60
+ alpha 70
- alpha 80
. 1 3 80
- (main)  100
"""


# A run that failed inside inner, called by outer: the collector's last
# record is the main program's exit, which closes both.
FAILED_INSIDE_TWO = """! file 1 /p/f.ov
+ (main)  0
. 1 10 0
. 1 11 100
+ outer 200
. 1 7 210
. 1 8 220
+ inner 300
. 1 1 310
. 1 4 400
- (main)  1000
"""

ENDED_EARLY = "Warning: Collector file ended early: %s. What was still open is closed at its last time.\n"


class Reports(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix="orvikprof."))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, name, contents):
        with open(os.path.join(self.dir, name), "w") as f:
            f.write(contents)

    def run_prof(self, *args):
        r = subprocess.run([ORVIKPROF, *args], cwd=self.dir, capture_output=True, text=True,
                           timeout=60)
        return r.stdout, r.stderr, r.returncode

    def test_defaults_and_counts(self):
        self.write("three.oco", THREE_CALLS)
        out, err, rc = self.run_prof("three.oco")
        self.assertEqual((err, rc), ("", 0))
        self.assertEqual(out, text([EQUALS, "   Program file:        /p/a.ov",
                                    "   Collector data file: three.oco", EQUALS] + PROC_HEAD +
                                   THREE_CALLS_PROCS + LINE_HEAD + THREE_CALLS_LINES + [""]))

    def test_flags_and_orders(self):
        self.write("names.oco", NAMES)
        self.write("three.oco", THREE_CALLS)
        # By name, ascending, without regard to case: "(" sorts first.
        out, _, rc = self.run_prof("-p", "-h", "-sp", "pa", "names.oco")
        self.assertEqual((out, rc), (text([proc_row(60, 100, 1, "(main)"), proc_row(10, 10, 1, "alpha"),
                                           proc_row(30, 30, 1, "Beta")]), 0))
        # -help holds "h", "l" and "p": both reports, no headers.
        out, _, _ = self.run_prof("-help", "three.oco")
        self.assertEqual(out, text(THREE_CALLS_PROCS + THREE_CALLS_LINES))
        # Lines by line number ascending; calls descending.
        out, _, _ = self.run_prof("-h", "-sl", "la", "-sp", "c", "three.oco")
        self.assertEqual(out, text(list(reversed(THREE_CALLS_PROCS)) + list(reversed(THREE_CALLS_LINES))))
        out, _, _ = self.run_prof("-l", "three.oco")
        self.assertEqual(out, text(LINE_HEAD + THREE_CALLS_LINES + [""]))

    def test_two_files_and_files_without_procedures(self):
        self.write("three.oco", THREE_CALLS)
        self.write("xoco", "! file 1 /p/c.ov\n. 1 1 5\n. 1 2 9\n- g 12\n")
        out, _, rc = self.run_prof("three.oco", "xoco")
        first = [EQUALS, "   Program file:        /p/a.ov", "   Collector data file: three.oco",
                 EQUALS] + PROC_HEAD + THREE_CALLS_PROCS + LINE_HEAD + THREE_CALLS_LINES + [""]
        second = [EQUALS, "   Program file:        /p/c.ov", "   Collector data file: xoco",
                  EQUALS] + PROC_HEAD + LINE_HEAD + [line_row(4, 1, 1, "/p/c.ov"),
                                                      line_row(0, 1, 2, "/p/c.ov"), ""]
        self.assertEqual((out, rc), (text(first + second), 0))

    def test_refusals(self):
        self.write("good.oco", THREE_CALLS)
        self.write("bad.OCO", THREE_CALLS)
        os.mkdir(os.path.join(self.dir, "folder.oco"))
        cases = (
            (("bad.OCO", "good.oco"), "Error: Incorrect file type: bad.OCO. orvikprof acts on files "
                                      "ending in .oco created by profrun.\n"),
            (("missing.oco",), "Error: Cannot open file: missing.oco\n"),
            (("folder.oco", "good.oco"), "Error: Cannot read file: folder.oco\n"),
            (("-sp",), "Illegal argument: -sp (null)\n"),
            (("-sl", "dtfcla", "good.oco"), "Illegal argument: -sl dtfcla\n"),
        )
        for args, message in cases:
            self.assertEqual(self.run_prof(*args), ("", message, 1), args)
        # A report that cannot be written is no success. Only a real full
        # device shows it: where /dev/full is missing, opening it would make
        # a plain file in /dev that takes the report.
        if not os.path.exists("/dev/full") or not stat.S_ISCHR(os.stat("/dev/full").st_mode):
            return
        with open("/dev/full", "w") as full:
            r = subprocess.run([ORVIKPROF, "good.oco"], cwd=self.dir, stdout=full,
                               stderr=subprocess.PIPE, text=True, timeout=60)
        self.assertEqual((r.stderr, r.returncode), ("Error: Cannot write the report of good.oco\n", 1))

    def test_failed_run_closes_open_procedures(self):
        # inner 300..1000, outer 200..1000 less inner, main 0..1000 less outer.
        self.write("failed.oco", FAILED_INSIDE_TWO)
        out, err, rc = self.run_prof("-h", "failed.oco")
        self.assertEqual((out, err, rc), (text([
            proc_row(700, 700, 1, "inner"), proc_row(200, 1000, 1, "(main)"),
            proc_row(100, 800, 1, "outer"),
            line_row(600, 1, 4, "/p/f.ov"), line_row(180, 1, 8, "/p/f.ov"),
            line_row(120, 1, 11, "/p/f.ov")]), "", 0))

    def test_files_that_ended_early(self):
        lines = THREE_CALLS.splitlines(keepends=True)
        cases = (
            # Cut after ". 1 9 400": f, entered at 400, and main close there.
            ("boundary.oco", "".join(lines[:14]),
             [proc_row(380, 400, 1, "(main)"), proc_row(20, 20, 3, "f"),
              line_row(300, 1, 2, "/p/a.ov")]),
            # The main program's exit cut to "- (main)  10": the cut record
            # is dropped and main closes at the last whole record, 500.
            ("inside.oco", THREE_CALLS[:-3],
             [proc_row(470, 500, 1, "(main)"), proc_row(30, 30, 3, "f"),
              line_row(400, 1, 2, "/p/a.ov"), line_row(0, 1, 3, "/p/a.ov")]),
            # The last line record cut: ". 1 3 5" would run time backwards.
            ("line.oco", "".join(lines[:16]) + ". 1 3 5",
             [proc_row(380, 410, 1, "(main)"), proc_row(30, 30, 3, "f"),
              line_row(310, 1, 2, "/p/a.ov")]),
            ("empty.oco", "", []),
            # Cut just after its first line: a run records at least its start.
            ("table.oco", "! file 1 /p/a.ov\n", []),
        )
        for name, contents, rows in cases:
            self.write(name, contents)
            self.assertEqual(self.run_prof("-h", name), (text(rows), ENDED_EARLY % name, 2), name)
        # The other files are still reported; the status tells of the cut one.
        self.write("three.oco", THREE_CALLS)
        out, err, rc = self.run_prof("-h", "-p", "boundary.oco", "three.oco")
        self.assertEqual((out, err, rc), (text([proc_row(380, 400, 1, "(main)"),
                                                proc_row(20, 20, 3, "f"),
                                                THREE_CALLS_PROCS[0], THREE_CALLS_PROCS[1]]),
                                          ENDED_EARLY % "boundary.oco", 2))

    def test_every_cut_of_a_file(self):
        # However a file is cut, no time is negative, and only the whole file
        # reads as complete.
        for size in range(len(FAILED_INSIDE_TWO) + 1):
            contents = FAILED_INSIDE_TWO[:size]
            self.write("cut.oco", contents)
            out, err, rc = self.run_prof("cut.oco")
            whole = contents == FAILED_INSIDE_TWO
            self.assertEqual((rc, err), (0, "") if whole else (2, ENDED_EARLY % "cut.oco"), size)
            self.assertNotIn("-0.", out, size)

    def test_exits_of_names_not_open_take_linear_time(self):
        # N nested entries, then N exits of a name that is not open and the
        # main program's exit: each exit must be found without a walk of the
        # open entries. Four times the records take about four times as
        # long on an idle machine and up to six on a loaded one (the larger
        # run's tables leave the shared caches); a walk per exit takes
        # sixteen, so 10 parts them.
        def collector(n):
            return ("! file 1 /p/deep.ov\n+ (main)  0\n" +
                    "".join("+ p%d %d\n" % (i, i + 1) for i in range(n)) +
                    "".join("- Nowhere %d\n" % (n + i + 1) for i in range(n)) +
                    "- (main)  %d\n" % (2 * n + 1))

        def seconds(n):
            self.write("deep.oco", collector(n))
            best = None
            for _ in range(3):
                # The program's own processor time, as a busy machine's
                # waits for a processor do not count.
                before = resource.getrusage(resource.RUSAGE_CHILDREN)
                out, err, rc = self.run_prof("-p", "-h", "deep.oco")
                after = resource.getrusage(resource.RUSAGE_CHILDREN)
                elapsed = (after.ru_utime + after.ru_stime -
                           before.ru_utime - before.ru_stime)
                best = elapsed if best is None else min(best, elapsed)
            self.assertEqual((err, rc, len(out.splitlines())), ("", 0, n + 1), n)
            return best

        small, large = seconds(20000), seconds(80000)
        self.assertLess(large, 10.0)
        self.assertLess(large / small, 10.0, (small, large))

    def test_damaged_records(self):
        cases = (
            # A time stamp that runs backwards counts as the one before it.
            ("! file 1 /p/d.ov\n+ (main)  0\n. 1 1 0\n. 1 2 100\n. 1 3 50\n. 1 4 150\n"
             "- (main)  200\n",
             [proc_row(200, 200, 1, "(main)"), line_row(50, 1, 3, "/p/d.ov"),
              line_row(50, 1, 4, "/p/d.ov"), line_row(0, 1, 2, "/p/d.ov")]),
            # The exit of a procedure never entered closes nothing; one of an
            # outer procedure closes what was entered after it; names without
            # a time, and times that are no numbers, are no records.
            ("! file 1 /p/d.ov\n+ (main)  0\n+ g 10\n- h 20\n+ k 30\n- G 50\n- g\n"
             "- g nan\n+ x inf\n- (main)  100\n",
             [proc_row(60, 100, 1, "(main)"), proc_row(20, 20, 1, "k"), proc_row(20, 40, 1, "g")]),
            # A line that begins with a zero byte, and one that holds one,
            # are read past: the records after them count.
            ("! file 1 /p/a-rather-long-name.ov\n+ (main)  0\n. 1 1 0\n\0 stray\n"
             ". 1 2 100\0junk\n. 1 3 300\n- (main)  400\n",
             [proc_row(400, 400, 1, "(main)"), line_row(200, 1, 2, "/p/a-rather-long-name.ov"),
              line_row(100, 1, 3, "/p/a-rather-long-name.ov")]),
        )
        for contents, rows in cases:
            self.write("damaged.oco", contents)
            self.assertEqual(self.run_prof("-h", "damaged.oco"), (text(rows), "", 0), contents)

    def test_not_a_collector_file(self):
        self.write("three.oco", THREE_CALLS)
        noise = bytes((i * 151 + 7) % 256 for i in range(600))
        for contents in (noise, b"Profile of the run\n" + THREE_CALLS.encode(), b"\0\n+ (main)  0\n"):
            with open(os.path.join(self.dir, "noise.oco"), "wb") as f:
                f.write(contents)
            # Nothing after it is processed.
            self.assertEqual(self.run_prof("noise.oco", "three.oco"),
                             ("", "Error: Not a collector file: noise.oco\n", 1), contents[:20])

    def test_usage(self):
        out, err, rc = self.run_prof()
        lines = err.split("\n")
        self.assertEqual((out, rc), ("", 1))
        self.assertEqual(lines[0], "")
        body = lines[lines.index("Usage: orvikprof [flags] profile_data_file ..."):]
        order_tail = ["                a     ascending order",
                      "                d     descending order (default)", "",
                      "                Columns are sorted all ascending or all descending."]
        self.assertEqual(body, [
            "Usage: orvikprof [flags] profile_data_file ...", "",
            "          -p         # profile procedure calls",
            "          -l         # profile by line numbers",
            "          -h         # suppress headers", "",
            "          -sp order  # procedure call sort order where order",
            "                     # contains one or more of the folllowing:", "",
            "                e     exclusive time", "                t     total time",
            "                c     number of times called", "                p     procedure name", ""]
            + order_tail + ["",
                            "          -sl order  # line number sort order where order",
                            "                     # contains one or more of the folllowing:", "",
                            "                t     time spent on line",
                            "                c     number of times line was executed",
                            "                f     file name", "                l     line number", ""]
            + order_tail + ["", "       The default, with no flags is:  -pl -sp dep -sl dtf", "", ""])

    def test_real_collector_files(self):
        programs = {
            "calls.ov": open(os.path.join(TESTS, "profile_calls.ov")).read(),
            "recursion.ov": open(os.path.join(TESTS, "recursion.ov")).read(),
            "inner.ov": "proc (1) = sq(x);\n    retp(x*x);\nendp;\nprint sq(3);\n",
            "outer.ov": "proc (1) = add1(x);\n    retp(x + 1);\nendp;\nprint add1(1);\nrun inner.ov;\n",
            "threads.ov": "proc (1) = work(i);\n    retp(i*2);\nendp;\nx = zeros(8, 1);\n"
                          "threadfor i (1, 8, 1);\n    x[i] = work(i);\nthreadendfor;\nprint sumc(x);\n",
        }
        for name, source in programs.items():
            self.write(name, source)
        collected = []
        for name in ("calls.ov", "recursion.ov", "outer.ov", "threads.ov"):
            r = subprocess.run([PROFRUN, "-b", name], cwd=self.dir, capture_output=True, text=True,
                               timeout=120)
            self.assertEqual(r.returncode, 0, r.stderr)
            collected.append("orvikprof_%04d.oco" % (len(collected) + 1))
            self.assertTrue(os.path.exists(os.path.join(self.dir, collected[-1])))
        for flags, kwargs in (([], {}), (["-p", "-sp", "pta"], {"proc_order": "pta", "lines_on": False}),
                              (["-lh", "-sl", "cfl"], {"line_order": "cfl", "procs_on": False,
                                                       "headers": False})):
            out, err, rc = self.run_prof(*flags, *collected)
            self.assertEqual((err, rc), ("", 0), flags)
            expected = "".join(profile_reader.report(os.path.join(self.dir, f), f, **kwargs)
                               for f in collected)
            self.assertEqual(out, expected, flags)


if __name__ == "__main__":
    ORVIKPROF, PROFRUN, TESTS = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main(verbosity=1)
