#!/usr/bin/env python3
"""profrun run on programs with known calls and lines: the collector file and
the JSON profile against golden files (times and the scratch directory
masked), the JSON parsed as JSON, the numbering of collector files, the
JSON-only mode (its counts against the file mode's), the JSON file never
written through a symbolic link, and the profile's counts and times for
loops, nested calls, an error inside a call and the tasks of a threadfor.

    profrun_test.py PROFRUN SOURCE_DIR
"""
import json
import random
import resource
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

PROFRUN = None
SOURCE = None


def run_profrun(cwd, *args):
    return subprocess.run([PROFRUN, *args], cwd=cwd, capture_output=True, text=True,
                          timeout=60, stdin=subprocess.DEVNULL)


def mask_collector(text, directory):
    text = text.replace(directory, "DIR")
    return re.sub(r"^([+\-.] .*) \d+$", r"\1 T", text, flags=re.M)


def mask_json(text, directory):
    text = text.replace(directory, "DIR")
    return re.sub(r'("(?:duration_ms|profiler_overhead_ms|cumulative_ms|self_ms)": )[0-9.]+',
                  r"\1T", text)


def executer_env(decoded):
    """The environment of a run with the executer's decoded form (decoded
    None) or without it (decoded "0")."""
    env = dict(os.environ)
    env.pop("ORVIK_DECODED", None)
    if decoded:
        env["ORVIK_DECODED"] = decoded
    return env


def golden(name):
    with open(os.path.join(SOURCE, name)) as f:
        return f.read()


class Profrun(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix="profrun."))
        for name in ("profile_calls.ov", "recursion.ov"):
            shutil.copy(os.path.join(SOURCE, name), self.dir)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def clear_profiles(self):
        """Removes the profiles of an earlier run, so that the next is
        numbered 0001 and only.json is its own."""
        for old in os.listdir(self.dir):
            if old.startswith("orvikprof_") or old == "only.json":
                os.unlink(self.path(old))

    def words_error(self):
        """loops.ov under profrun with a JSON profile, its error from its
        "error G" on: the same with the decoded form and without it."""
        outputs = []
        for decoded in (None, "0"):
            self.clear_profiles()
            r = subprocess.run([PROFRUN, "-profile-json", "only.json", "-b", "loops.ov"],
                               cwd=self.dir, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True, timeout=60, stdin=subprocess.DEVNULL,
                               env=executer_env(decoded))
            outputs.append(r.stdout[r.stdout.index("error G"):])
        self.assertEqual(outputs[0], outputs[1])
        return outputs[0]

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_collector_file_and_json_profile(self):
        r = run_profrun(self.dir, "-b", "profile_calls.ov")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("\nCollector data file: orvikprof_0001.oco\n\n", r.stdout)
        self.assertIn("Writing profile data to: orvikprof_0001.json\n"
                      "  Procedures: 2, Lines: 6, Edges: 2\n", r.stdout)
        with open(self.path("orvikprof_0001.oco")) as f:
            collector = f.read()
        self.assertEqual(mask_collector(collector, self.dir), golden("profile_calls.oco"))
        times = [float(line.rsplit(" ", 1)[1]) for line in collector.splitlines()
                 if line[0] in "+-."]
        self.assertEqual(times, sorted(times))
        with open(self.path("orvikprof_0001.json")) as f:
            text = f.read()
        self.assertEqual(mask_json(text, self.dir), golden("profile_calls.json"))
        profile = json.loads(text)
        for p in profile["procedures"]:
            self.assertLessEqual(p["self_ms"], p["cumulative_ms"])
        for line in profile["lines"]:
            self.assertEqual(line["self_ms"], line["cumulative_ms"])

    def test_recursion_depth_and_edges(self):
        r = run_profrun(self.dir, "-b", "recursion.ov")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(self.path("orvikprof_0001.json")) as f:
            profile = json.load(f)
        procs = {p["name"]: p for p in profile["procedures"]}
        self.assertEqual(procs["fact"]["calls"], 5)
        self.assertEqual(procs["fact"]["max_depth"], 3)
        self.assertEqual(procs["outer"]["calls"], 1)
        self.assertEqual(profile["session"]["peak_stack_depth"], 3)
        edges = {(e["caller"], e["callee"]): e["calls"] for e in profile["edges"]}
        self.assertEqual(edges, {(None, "outer"): 1, ("outer", "fact"): 1,
                                 ("fact", "fact"): 3, (None, "fact"): 1})
        with open(self.path("orvikprof_0001.oco")) as f:
            records = [l.split(" ")[:2] for l in f.read().splitlines() if l[0] in "+-"]
        self.assertEqual(records.count(["+", "fact"]), 5)
        self.assertEqual(records.count(["-", "fact"]), 5)

    def loop_profile(self, passes):
        """The JSON line hits, procedure and edge calls, and the collector
        file's line and call records of a loop of passes calls."""
        name = "loop%d.ov" % passes
        with open(self.path(name), "w") as f:
            f.write("proc (1) = add2(a, b);\n    retp(a + b);\nendp;\ns = 0;\n"
                    "for i (1, %d, 1);\n    s = add2(s, i);\nendfor;\nprint s;\n" % passes)
        self.clear_profiles()
        r = run_profrun(self.dir, "-b", name)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("%d" % (passes * (passes + 1) // 2), r.stdout)
        with open(self.path("orvikprof_0001.json")) as f:
            profile = json.load(f)
        with open(self.path("orvikprof_0001.oco")) as f:
            records = [l.split(" ") for l in f.read().splitlines()]
        hits = {l["line"]: l["calls"] for l in profile["lines"]}
        # The collector file's line records, but for those right after a
        # return (the caller's line made current again) and the program's
        # start (line 1 made current before its own marker): no new runs.
        marks = {}
        lines = [(before, r) for before, r in zip([None] + records, records) if r[0] == "."]
        for before, r in lines[1:]:
            if before[0] != "-":
                marks[int(r[2])] = marks.get(int(r[2]), 0) + 1
        calls = {p["name"]: p["calls"] for p in profile["procedures"]}
        edges = {(e["caller"], e["callee"]): e["calls"] for e in profile["edges"]}
        entries = [r[1] for r in records if r[0] in "+-" and r[1] == "add2"]
        return hits, marks, calls, edges, entries

    def test_every_pass_of_a_loop_is_recorded(self):
        hits5, marks5, calls5, edges5, entries5 = self.loop_profile(5)
        hits8, marks8, calls8, edges8, entries8 = self.loop_profile(8)
        # The collector file and the JSON profile count the same runs.
        self.assertEqual(hits5, marks5)
        self.assertEqual(hits8, marks8)
        for calls, edges, entries, passes in ((calls5, edges5, entries5, 5),
                                              (calls8, edges8, entries8, 8)):
            self.assertEqual(calls["add2"], passes)
            self.assertEqual(calls["vfor"], passes)  # i is read once a pass
            self.assertEqual(edges[(None, "add2")], passes)
            self.assertEqual(edges[(None, "vfor")], passes)
            self.assertEqual(len(entries), 2 * passes)
        # Per pass: the procedure's line, its retp, the loop head, the body
        # line (once, though the call's return makes it current again) and
        # endfor.
        per_pass = {line: (hits8.get(line, 0) - hits5.get(line, 0)) // 3 for line in hits8}
        self.assertEqual(per_pass, {1: 1, 2: 1, 4: 0, 5: 1, 6: 1, 7: 1, 8: 0})
        with open(self.path("orvikprof_0001.oco")) as f:
            text = f.read()
        # Each call's records nest: an entry, its body's lines, its return.
        self.assertEqual(len(re.findall(r"^\+ add2 \d+\n\. 1 1 \d+\n\. 1 2 \d+\n- add2 \d+$",
                                        text, flags=re.M)), 8)

    # A do while with an if, element reads and stores of loop variables,
    # string appends, a call, loops and a statement of two lines' markers in
    # a row.
    FORMS_PROGRAM = (
        "proc (1) = add2(a, b);\n    retp(a + b);\nendp;\n"
        "x = zeros(3, 4);\ns = 0;\nt = \"\";\n"
        "for i (1, 3, 1);\n    for j (1, 4, 1);\n        x[i, j] = i + j;\n"
        "        s = s + x[i, j];\n    endfor;\nendfor;\n"
        "k = 0;\nc = 0;\ndo while k < 30;\n    k = k + 1;\n"
        "    if k % 3 == 0;\n        c = add2(c, k);\n        t = t $+ \"ab\";\n"
        "    endif;\nendo;\n"
        "for i (1, 5, 1); s = s + i; endfor;\n"
        "print s c strlen(t);\n")

    @staticmethod
    def profile_counts(profile):
        """The line hits, procedure calls and edge calls of a JSON profile."""
        return (sorted((l["file_idx"], l["line"], l["calls"]) for l in profile["lines"]),
                sorted((p["name"], p["calls"]) for p in profile["procedures"]),
                sorted((str(e["caller"]), e["callee"], e["calls"]) for e in profile["edges"]))

    def test_json_only_profile_counts_what_the_collector_files_profile_counts(self):
        # The JSON-only run's hooks read the session clock and take their
        # inline path; the file mode's read the counter. Both forms of the
        # executer, each against the file mode.
        with open(self.path("forms.ov"), "w") as f:
            f.write(self.FORMS_PROGRAM)
        for decoded in (None, "0"):
            env = executer_env(decoded)
            counts = []
            for args in (["-b"], ["-profile-json", "only.json", "-b"]):
                self.clear_profiles()
                r = subprocess.run([PROFRUN, *args, "forms.ov"], cwd=self.dir,
                                   capture_output=True, text=True, timeout=60,
                                   stdin=subprocess.DEVNULL, env=env)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertRegex(r.stdout, r"\b69\.000000 +165\.00000 +20\.000000")
                name = "only.json" if "only.json" in args else "orvikprof_0001.json"
                with open(self.path(name)) as f:
                    counts.append(self.profile_counts(json.load(f)))
            self.assertEqual(counts[1], counts[0], decoded)
            hits = {line: calls for _, line, calls in counts[1][0]}
            self.assertEqual(hits[9], 12)  # x[i, j] = i + j
            self.assertEqual(hits[19], 10)  # t = t $+ "ab"

    def test_decoded_form_reports_what_the_code_words_report(self):
        # The same program under profrun with the executer's decoded form and
        # without it (ORVIK_DECODED=0): the same markers, calls and edges in
        # the same order.
        with open(self.path("forms.ov"), "w") as f:
            f.write(self.FORMS_PROGRAM)
        reports = []
        for decoded in (None, "0"):
            self.clear_profiles()
            env = executer_env(decoded)
            r = subprocess.run([PROFRUN, "-b", "forms.ov"], cwd=self.dir, capture_output=True,
                               text=True, timeout=60, stdin=subprocess.DEVNULL, env=env)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertRegex(r.stdout, r"\b69\.000000 +165\.00000 +20\.000000")
            with open(self.path("orvikprof_0001.json")) as f:
                profile = json.load(f)
            with open(self.path("orvikprof_0001.oco")) as f:
                records = [l.rsplit(" ", 1)[0] for l in f.read().splitlines() if l[0] in "+-."]
            reports.append(self.profile_counts(profile) + (records,))
        self.assertEqual(reports[0][0], reports[1][0])
        self.assertEqual(reports[0][1], reports[1][1])
        self.assertEqual(reports[0][2], reports[1][2])
        self.assertEqual(reports[0][3], reports[1][3])
        hits = {line: calls for _, line, calls in reports[0][0]}
        self.assertEqual(hits[9], 12)  # x[i, j] = i + j
        self.assertEqual(hits[19], 10)  # t = t $+ "ab"

    # Loops whose body is one accumulation of a global or of a procedure's
    # local (the executer runs their steps in the accumulation's handler),
    # nested ones, a loop left by break and continue, and a recursion.
    LOOPS_PROGRAM = (
        "proc (1) = fact(n);\n"         # 1
        "    if n < 2;\n"               # 2
        "        retp(1);\n"            # 3
        "    endif;\n"                  # 4
        "    retp(n * fact(n - 1));\n"  # 5
        "endp;\n"                       # 6
        "proc (1) = down(n);\n"         # 7
        "    local a, m;\n"             # 8
        "    a = 0;\n"                  # 9
        "    for m (1, n, 1);\n"        # 10
        "        a = a - m;\n"          # 11
        "    endfor;\n"                 # 12
        "    retp(a);\n"                # 13
        "endp;\n"                       # 14
        "s = 0;\n"                      # 15
        "for i (1, 1000, 1);\n"         # 16
        "    s = s + i*0.5;\n"          # 17
        "endfor;\n"                     # 18
        "t = 0;\n"                      # 19
        "for r (1, 3, 1);\n"            # 20
        "    for j (1, 4, 1);\n"        # 21
        "        t = t + j;\n"          # 22
        "    endfor;\n"                 # 23
        "endfor;\n"                     # 24
        "u = 0;\n"                      # 25
        "for q (1, 10, 1);\n"           # 26
        "    if q == 3;\n"              # 27
        "        continue;\n"           # 28
        "    endif;\n"                  # 29
        "    if q == 6;\n"              # 30
        "        break;\n"              # 31
        "    endif;\n"                  # 32
        "    u = u + q;\n"              # 33
        "endfor;\n"                     # 34
        "d = down(100) + down(50);\n"   # 35
        "f = fact(5);\n"                # 36
        "print s t u d f;\n")           # 37
    # A loop of accumulations, then an element read that fails on the third
    # pass of its loop: the run ends there.
    FAILING_PROGRAM = (
        "s = 0;\n"                      # 1
        "for i (1, 500, 1);\n"          # 2
        "    s = s + i;\n"              # 3
        "endfor;\n"                     # 4
        "x = zeros(2, 2);\n"            # 5
        "for k (1, 5, 1);\n"            # 6
        "    y = x[k, 1];\n"            # 7
        "endfor;\n"                     # 8
        "print \"not reached\";\n")   # 9

    def four_profiles(self, source):
        """The JSON profiles of source run with and without the decoded form
        (ORVIK_DECODED=0), each JSON-only and with the collector file, and
        the runs' outputs."""
        with open(self.path("loops.ov"), "w") as f:
            f.write(source)
        profiles, outputs = [], []
        for decoded in (None, "0"):
            env = executer_env(decoded)
            for args in (["-profile-json", "only.json", "-b"], ["-b"]):
                self.clear_profiles()
                r = subprocess.run([PROFRUN, *args, "loops.ov"], cwd=self.dir,
                                   capture_output=True, text=True, timeout=60,
                                   stdin=subprocess.DEVNULL, env=env)
                name = "only.json" if "only.json" in args else "orvikprof_0001.json"
                with open(self.path(name)) as f:
                    profiles.append(json.load(f))
                outputs.append(r.stdout)
        return profiles, outputs

    def agreeing_records(self):
        """The collector file's call, return and line records of loops.ov in
        the words' order (times cut off), the same with the executer's decoded
        form and without it."""
        records = []
        for decoded in (None, "0"):
            self.clear_profiles()
            r = subprocess.run([PROFRUN, "-b", "loops.ov"], cwd=self.dir, capture_output=True,
                               text=True, timeout=60, stdin=subprocess.DEVNULL,
                               env=executer_env(decoded))
            self.assertEqual(r.returncode, 0, r.stderr)
            with open(self.path("orvikprof_0001.oco")) as f:
                records.append([l.rsplit(" ", 1)[0] for l in f.read().splitlines()
                                if l[0] in "+-."])
        self.assertEqual(records[0], records[1])
        return records[0]

    def agreeing_counts(self, source, output=None):
        """The four profiles of source (four_profiles), their outputs matching
        output, or those of a failed run when output is None, and their
        counts the same: the profiles, the counts and the line hits."""
        profiles, outputs = self.four_profiles(source)
        for out in outputs:
            if output is None:
                self.assertIn("Program execute failed", out)
                self.assertNotIn("not reached", out)
            else:
                self.assertRegex(out, output)
        counts = [self.profile_counts(p) for p in profiles]
        for c in counts[1:]:
            self.assertEqual(c, counts[0])
        return profiles, counts[0], {line: calls for _, line, calls in counts[0][0]}

    def assert_counts(self, source, output, lines, procedures, edges):
        """The counts of source's agreeing profiles (agreeing_counts): the
        hits of the given lines, the calls of every procedure and the calls
        along every edge (caller, callee) as given; the profiles, counts
        and line hits."""
        profiles, counts, hits = self.agreeing_counts(source, output)
        self.assertEqual({line: hits.get(line) for line in lines}, lines)
        self.assertEqual(dict(counts[1]), procedures)
        self.assertEqual({(caller, callee): calls for caller, callee, calls in counts[2]}, edges)
        return profiles, counts, hits

    def test_loop_counts_are_those_worked_out_by_hand(self):
        profiles, counts, hits = self.agreeing_counts(
            self.LOOPS_PROGRAM, r"\b250250\.0+ +30\.0+ +12\.0+ +-6325\.0+ +120\.0+")
        # A counted loop: its head once at its start and once per pass begun,
        # its body and its endfor once per pass.
        want = {16: 1001, 17: 1000, 18: 1000,
                20: 4, 21: 15, 22: 12, 23: 12, 24: 3,
                9: 2, 10: 152, 11: 150, 12: 150, 13: 2,
                # q = 1 ... 6: continue at 3, break at 6.
                26: 7, 27: 6, 28: 1, 30: 5, 31: 1, 33: 4,
                # (A statement's line once a run, whatever calls it makes.)
                2: 5, 3: 1, 36: 1, 37: 1}
        self.assertEqual({line: hits.get(line) for line in want}, want)
        procs = dict(counts[1])
        # The loop variables read: i 1000 times, j 12, m 150, q 6 + 5 + 4.
        self.assertEqual(procs, {"fact": 5, "down": 2, "vfor": 1177})
        edges = {(caller, callee): calls for caller, callee, calls in counts[2]}
        self.assertEqual(edges, {("None", "fact"): 1, ("fact", "fact"): 4, ("None", "down"): 2,
                                 ("None", "vfor"): 1027, ("down", "vfor"): 150})
        # The accumulation's line carries its loop's time in every profile.
        for p in profiles:
            times = {l["line"]: l["self_ms"] for l in p["lines"]}
            self.assertLessEqual(sum(times.values()),
                                 p["session"]["duration_ms"] + 0.001 * len(times))

    # Plain arithmetic of structure members into variables and members
    # updated by themselves (one decoded entry each), in a procedure on a
    # structure parameter and at the top level on a global structure.
    MEMBERS_PROGRAM = (
        "struct P { matrix x; matrix n; };\n"  # 1
        "proc (1) = f(struct P r, n);\n"       # 2
        "    local i, s;\n"                    # 3
        "    s = 0;\n"                         # 4
        "    for i (1, n, 1);\n"               # 5
        "        s = s + r.x;\n"               # 6
        "        s = s - r.n * 2;\n"           # 7
        "        r.x = r.x + i * 0.5;\n"       # 8
        "    endfor;\n"                        # 9
        "    retp(s);\n"                       # 10
        "endp;\n"                              # 11
        "struct P p;\n"                        # 12
        "p.x = 1; p.n = 0.25;\n"               # 13
        "t = 0;\n"                             # 14
        "for k (1, 7, 1);\n"                   # 15
        "    t = t + p.x;\n"                   # 16
        "    p.n = p.n + k % 3;\n"             # 17
        "endfor;\n"                            # 18
        "print f(p, 6) t p.n;\n")              # 19

    def test_member_arithmetic_counts_are_the_words(self):
        # t = 7 p.x; p.n = 0.25 + (1 + 2 + 0 + 1 + 2 + 0 + 1); f sums r.x
        # (1, 1.5, 2.5, 4, 6, 8.5) less six times 2 * 7.25.
        profiles, counts, hits = self.agreeing_counts(
            self.MEMBERS_PROGRAM, r"-63\.50+ +7\.0+ +7\.250+")
        want = {5: 7, 6: 6, 7: 6, 8: 6, 9: 6, 15: 8, 16: 7, 17: 7, 18: 7, 19: 1}
        self.assertEqual({line: hits.get(line) for line in want}, want)
        procs = dict(counts[1])
        # The loop variables read: i 6 times (line 8), k 7 times (line 17).
        self.assertEqual((procs.get("f"), procs.get("vfor")), (1, 13))

    def test_counted_loops_that_leave_and_return_keep_their_hits_and_times(self):
        # A JSON-only run counts the hits of a block without calls by its
        # entries and adds them up when it leaves the block: here on every
        # pass of a loop with an output word, and at a return from inside a
        # callee's loop. The counts agree with the collector file's, and the
        # long loop's lines carry the most of the run's time.
        cases = (
            ("s = 0;\n"                      # 1
             "for i (1, 4, 1);\n"            # 2
             "    s = s + i;\n"              # 3
             "    print i;\n"                # 4
             "endfor;\n"                     # 5
             "k = 0;\n"                      # 6
             "do while k < 300000;\n"        # 7
             "    k = k + 1;\n"              # 8
             "endo;\n"                       # 9
             "print s k;\n",                 # 10
             r"\b10\.0+ +300000\.0+", {3: 4, 4: 4, 8: 300000}, (7, 8, 9), (7, 8, 9)),
            ("proc (1) = spin(n);\n"         # 1
             "    local k;\n"                # 2
             "    k = 0;\n"                  # 3
             "    do while 1;\n"             # 4
             "        k = k + 1;\n"          # 5
             "        if k >= n;\n"          # 6
             "            retp(k);\n"        # 7
             "        endif;\n"              # 8
             "    endo;\n"                   # 9
             "endp;\n"                       # 10
             "print spin(300000) + spin(5);\n",  # 11
             r"\b300005\.0+", {5: 300005, 6: 300005, 7: 2}, (4, 5, 6, 8, 9), (5, 6)),
            # A loop whose leaf calls keep its counting, which the output
            # word ends and the next pass starts again: the call's line
            # twice a pass (before the call and after its return), the
            # callee's line once a call.
            ("proc (1) = add2(a, b);\n"     # 1
             "    retp(a + b);\n"           # 2
             "endp;\n"                      # 3
             "s = 0;\n"                     # 4
             "for i (1, 300000, 1);\n"      # 5
             "    s = add2(s, i);\n"        # 6
             "    if i % 100000 == 0;\n"    # 7
             "        print i;\n"           # 8
             "    endif;\n"                 # 9
             "endfor;\n"                    # 10
             "print s;\n",                  # 11
             r"\b300000\.0+", {2: 300000, 5: 300001, 6: 300000, 7: 300000, 8: 3},
             (2, 5, 6, 7, 9, 10), (2, 6)),
            # Element stores and updates that are their inner loops' whole
            # bodies, which a JSON-only run loops over in their entries and
            # counts by their passes: each inner head n + 1 times an outer
            # pass, its body and endfor n times; s the sum of 2 i over the
            # n x n positions.
            ("n = 300;\n"                    # 1
             "x = zeros(n, n);\n"            # 2
             "s = 0;\n"                      # 3
             "for i (1, n, 1);\n"            # 4
             "    for j (1, n, 1);\n"        # 5
             "        x[i, j] = i + j;\n"    # 6
             "    endfor;\n"                 # 7
             "endfor;\n"                     # 8
             "for i (1, n, 1);\n"            # 9
             "    for j (n, 1, -1);\n"       # 10
             "        s = s + x[i, j];\n"    # 11
             "    endfor;\n"                 # 12
             "endfor;\n"                     # 13
             "print s;\n",                   # 14
             r"\b27090000\.",
             {4: 301, 5: 90300, 6: 90000, 7: 90000, 8: 300,
              9: 301, 10: 90300, 11: 90000, 12: 90000, 13: 300},
             (4, 5, 6, 7, 8, 9, 10, 11, 12, 13), (6, 11)),
        )
        for source, output, want, loop, busy in cases:
            # The times are the session clock's ticks, so a machine busy
            # enough to hold the ticker's processor back during a short loop
            # can leave a busy line without one: such a run is taken again,
            # twice at most. The counts must agree every time.
            for attempt in range(3):
                profiles, counts, hits = self.agreeing_counts(source, output)
                self.assertEqual({line: hits.get(line) for line in want}, want)
                # (The first profile is the decoded form's JSON-only one.) The
                # loop runs for some milliseconds, tens of the session clock's
                # ticks: each tick's time goes to the line that runs then, so
                # that the loop's lines take nearly all of the time of the lines
                # that compute, and each of its busy lines a share. (A print's
                # time is its write's, which waits on the reader of the output:
                # milliseconds on a loaded machine, more than a short loop; a
                # matrix made by zeros takes the time of clearing its pages,
                # which the C library may do there or the first stores later.)
                times = {l["line"]: l["self_ms"] for l in profiles[0]["lines"]}
                printing = {n for n, text in enumerate(source.splitlines(), 1)
                            if text.lstrip().startswith("print") or "zeros(" in text}
                computing = sum(t for line, t in times.items() if line not in printing)
                shares = (sum(times.get(line, 0) for line in loop if line not in printing)
                          > 0.8 * computing and all(times.get(line, 0) > 0 for line in busy))
                if shares or attempt == 2:
                    break
            self.assertGreater(sum(times.get(line, 0) for line in loop if line not in printing),
                               0.8 * computing, times)
            for line in busy:
                self.assertGreater(times.get(line, 0), 0, (line, times))
            total = sum(times.values())
            self.assertLessEqual(total, profiles[0]["session"]["duration_ms"] + 0.001 * len(times))

    def test_a_jump_onto_a_loops_line_counts_both_of_its_markers(self):
        # A loop's statement marker followed by its head's marker: the exit
        # of the loop before and the jump past a false if land on the first,
        # the loop's own jumps back on the second.
        source = ("k = 0;\n"
                  "do while k < 4;\n"
                  "    k = k + 1;\n"
                  "endo;\n"
                  "do until k <= 0;\n"
                  "    k = k - 2;\n"
                  "endo;\n"
                  "if k == 1;\n"
                  "    k = 7;\n"
                  "endif;\n"
                  "do while k < 3;\n"
                  "    k = k + 1;\n"
                  "endo;\n"
                  "print k;\n")
        _, _, hits = self.agreeing_counts(source, r"\b3\.0+\b")
        # A loop's line: once as the statement, then once per test (one more
        # than its passes): 4 passes, 2 (k 4, 2), 3 (k 0, 1, 2).
        want = {2: 6, 3: 4, 4: 4, 5: 4, 6: 2, 7: 2, 8: 1, 9: None, 11: 5, 12: 3, 13: 3}
        self.assertEqual({line: hits.get(line) for line in want}, want)
        lines = [r.split(" ")[2] for r in self.agreeing_records() if r[0] == "."]
        self.assertEqual(lines[lines.index("8"):],
                         ["8", "11", "11", "12", "13", "11", "12", "13", "11", "12", "13", "11",
                          "14"])

    def test_counts_of_a_run_that_fails_inside_a_loop(self):
        _, counts, hits = self.agreeing_counts(self.FAILING_PROGRAM)
        # Line 1 once, though the main file's start marker makes it current
        # before its own marker; three passes of the second loop begin, two
        # end.
        self.assertEqual(hits, {1: 1, 2: 501, 3: 500, 4: 500, 5: 1, 6: 4, 7: 3, 8: 2})
        self.assertEqual(dict(counts[1]), {"vfor": 503, "zeros": 1})

    # Calls that the decoded form makes without writing the call state: a
    # call of a small procedure in a loop (after its site's first call), and
    # a recursion deeper than the runner's own places for returns (256), so
    # that calls left unwritten and written ones return in one run.
    CALLS_PROGRAM = (
        "proc (1) = add2(a, b);\n"       # 1
        "    retp(a + b);\n"             # 2
        "endp;\n"                        # 3
        "proc (1) = depth(n);\n"         # 4
        "    if n < 1;\n"                # 5
        "        retp(0);\n"             # 6
        "    endif;\n"                   # 7
        "    retp(1 + depth(n - 1));\n"  # 8
        "endp;\n"                        # 9
        "s = 0;\n"                       # 10
        "for i (1, 200, 1);\n"           # 11
        "    s = add2(s, i);\n"          # 12
        "endfor;\n"                      # 13
        "k = depth(300);\n"              # 14
        "print s k;\n")                  # 15
    # A recursion that fails at its deepest call: no call returns.
    FAILING_CALLS_PROGRAM = (
        "proc (1) = fails(n);\n"         # 1
        "    if n < 1;\n"                # 2
        "        retp({1 2} * {3 4});\n" # 3
        "    endif;\n"                   # 4
        "    retp(fails(n - 1) + 1);\n"  # 5
        "endp;\n"                        # 6
        "y = fails(4);\n"                # 7
        "print \"not reached\";\n")    # 8

    def test_calls_and_returns_are_counted_and_timed_as_in_the_words(self):
        profiles, counts, hits = self.agreeing_counts(self.CALLS_PROGRAM, r"\b20100\.0+ +300\.0+")
        # A statement's line once a run, not again after each call in it.
        want = {11: 201, 12: 200, 13: 200, 2: 200,
                5: 301, 6: 1, 8: 300, 14: 1, 15: 1}
        self.assertEqual({line: hits.get(line) for line in want}, want)
        self.assertEqual(dict(counts[1]), {"add2": 200, "depth": 301, "vfor": 200})
        edges = {(caller, callee): calls for caller, callee, calls in counts[2]}
        self.assertEqual(edges, {("None", "add2"): 200, ("None", "vfor"): 200,
                                 ("None", "depth"): 1, ("depth", "depth"): 300})
        for p in profiles:
            procs = {q["name"]: q for q in p["procedures"]}
            self.assertEqual(procs["depth"]["max_depth"], 301)
            self.assertEqual(procs["add2"]["max_depth"], 1)
            # Each call's own time leaves out its callee's, so that the own
            # times of the 301 calls add up to the outermost call's time (the
            # edge from the main program); add2 calls nothing.
            edge = {(e["caller"], e["callee"]): e for e in p["edges"]}
            outermost = edge[(None, "depth")]["cumulative_ms"]
            self.assertGreater(outermost, 0)
            self.assertAlmostEqual(procs["depth"]["self_ms"], outermost, delta=0.002)
            self.assertLessEqual(outermost, p["session"]["duration_ms"])
            self.assertEqual(procs["add2"]["self_ms"], procs["add2"]["cumulative_ms"])
            self.assertEqual(edge[(None, "add2")]["cumulative_ms"],
                             procs["add2"]["cumulative_ms"])
        # The collector file's records name each call's procedure on its
        # entry and its return, in the words' order.
        records = self.agreeing_records()
        calls = [l for l in records if l[0] in "+-" and "(main)" not in l]
        self.assertEqual(calls, ["+ add2", "- add2"] * 200 + ["+ depth"] * 301 + ["- depth"] * 301)

    # Calls of two results in a loop, both stored by one statement, and
    # floor in the callee and in the caller: 50 calls of dm, 100 of floor.
    # s sums floor(i / 7) (161), i % 7 (148) and floor(i / 3) (408).
    MULTI_RETURN_PROGRAM = (
        "proc (2) = dm(a, b);\n"                 # 1
        "    retp(floor(a / b), a % b);\n"       # 2
        "endp;\n"                                # 3
        "s = 0; q = 0; r = 0;\n"                 # 4
        "for i (1, 50, 1);\n"                    # 5
        "    { q, r } = dm(i, 7);\n"             # 6
        "    s = s + q + r + floor(i / 3);\n"    # 7
        "endfor;\n"                              # 8
        "print s;\n")                            # 9

    def test_calls_of_several_results_are_counted_as_in_the_words(self):
        self.assert_counts(
            self.MULTI_RETURN_PROGRAM, r"\b717\.0+",
            lines={1: 51, 2: 50, 4: 1, 5: 51, 6: 50, 7: 50, 9: 1},
            procedures={"dm": 50, "floor": 100, "vfor": 100},
            edges={("None", "dm"): 50, ("None", "floor"): 50,
                   ("dm", "floor"): 50, ("None", "vfor"): 100})
        records = self.agreeing_records()
        calls = [l for l in records if l[0] in "+-" and "(main)" not in l]
        self.assertEqual(calls, ["+ dm", "- dm"] * 50)

    # Calls of a text and a number, both stored by one statement into
    # globals and into a procedure's locals, strlen of the text beside:
    # 80 calls of named and of ntos, 80 of strlen. Each loop's c sums the
    # lengths of "n1" ... "n40" (9 * 2 + 31 * 3) and twice 1 ... 40 (1640).
    MULTI_TEXT_PROGRAM = (
        "proc (2) = named(a);\n"                      # 1
        "    retp(\"n\" $+ ntos(a), a * 2);\n"        # 2
        "endp;\n"                                     # 3
        "proc (1) = inner(n);\n"                      # 4
        "    local t, x, i, c;\n"                     # 5
        "    c = 0;\n"                                # 6
        "    for i (1, n, 1);\n"                      # 7
        "        { t, x } = named(i);\n"              # 8
        "        c = c + strlen(t) + x;\n"            # 9
        "    endfor;\n"                               # 10
        "    retp(c);\n"                              # 11
        "endp;\n"                                     # 12
        "c = 0; t = \"\"; x = 0;\n"                    # 13
        "for i (1, 40, 1);\n"                         # 14
        "    { t, x } = named(i);\n"                  # 15
        "    c = c + strlen(t) + x;\n"                # 16
        "endfor;\n"                                   # 17
        "print c + inner(40);\n")                     # 18

    def test_calls_of_a_text_and_a_number_are_counted_as_in_the_words(self):
        _, counts, hits = self.agreeing_counts(self.MULTI_TEXT_PROGRAM, r"\b3502\.0+")
        want = {2: 80, 8: 40, 9: 40, 11: 1, 15: 40, 16: 40, 18: 1}
        self.assertEqual({line: hits.get(line) for line in want}, want)
        procs = dict(counts[1])
        self.assertEqual({k: procs.get(k) for k in ("named", "inner", "ntos", "strlen")},
                         {"named": 80, "inner": 1, "ntos": 80, "strlen": 80})
        edges = {(caller, callee): calls for caller, callee, calls in counts[2]}
        want_edges = {("None", "named"): 40, ("inner", "named"): 40, ("named", "ntos"): 80,
                      ("None", "strlen"): 40, ("inner", "strlen"): 40, ("None", "inner"): 1}
        self.assertEqual({k: edges.get(k) for k in want_edges}, want_edges)

    # A keyword and a procedure of no result called as statements, strlen
    # in both: 300 calls of each, 600 of strlen. cnt is 300 * 10 plus the
    # lengths of "ab1" ... "ab300" (9 * 3 + 90 * 4 + 201 * 5).
    CALL_STATEMENTS_PROGRAM = (
        "cnt = 0;\n"                                         # 1
        "keyword kw(s);\n"                                   # 2
        "    local n;\n"                                     # 3
        "    n = strlen(s);\n"                               # 4
        "    cnt = cnt + n;\n"                               # 5
        "endp;\n"                                            # 6
        "proc (0) = bump(a);\n"                              # 7
        "    cnt = cnt + strlen(\"ab\" $+ ntos(a));\n"        # 8
        "endp;\n"                                            # 9
        "for i (1, 300, 1);\n"                               # 10
        "    kw alpha beta;\n"                               # 11
        "    call bump(i);\n"                                # 12
        "endfor;\n"                                          # 13
        "print cnt;\n")                                      # 14

    def test_calls_as_statements_are_counted_as_in_the_words(self):
        self.assert_counts(
            self.CALL_STATEMENTS_PROGRAM, r"\b4392\.0+",
            lines={4: 300, 5: 300, 8: 300, 11: 300, 12: 300, 14: 1},
            procedures={"kw": 300, "bump": 300, "strlen": 600, "ntos": 300, "vfor": 300},
            edges={("None", "kw"): 300, ("None", "bump"): 300,
                   ("None", "vfor"): 300, ("kw", "strlen"): 300,
                   ("bump", "strlen"): 300, ("bump", "ntos"): 300})

    # Keywords given a constant text, at the top, in a loop of a procedure
    # and in a procedure that such a loop calls, beside a call of a constant
    # text to a procedure that returns its length: each outer pass adds 10,
    # then three times 13 + 4 + 5, so that cnt is 50 * 76.
    KEYWORD_TEXTS_PROGRAM = (
        "cnt = 0;\n"                                         # 1
        "keyword kw(s);\n"                                   # 2
        "    local n;\n"                                     # 3
        "    n = strlen(s);\n"                               # 4
        "    cnt = cnt + n;\n"                               # 5
        "endp;\n"                                            # 6
        "proc (1) = tlen(s);\n"                              # 7
        "    retp(strlen(s));\n"                             # 8
        "endp;\n"                                            # 9
        "proc (0) = twice;\n"                                # 10
        "    kw one two three;\n"                            # 11
        "    cnt = cnt + tlen(\"abcd\");\n"                  # 12
        "endp;\n"                                            # 13
        "proc (0) = kw_loop(m);\n"                           # 14
        "    local j;\n"                                     # 15
        "    for j (1, m, 1);\n"                             # 16
        "        twice;\n"                                   # 17
        "        kw alpha;\n"                                # 18
        "    endfor;\n"                                      # 19
        "endp;\n"                                            # 20
        "for i (1, 50, 1);\n"                                # 21
        "    kw alpha beta;\n"                               # 22
        "    kw_loop(3);\n"                                  # 23
        "endfor;\n"                                          # 24
        "print cnt;\n")                                      # 25

    def test_keywords_of_constant_texts_are_counted_at_every_depth(self):
        self.assert_counts(
            self.KEYWORD_TEXTS_PROGRAM, r"\b3800\.0+",
            lines={4: 350, 5: 350, 8: 150, 11: 150, 12: 150, 17: 150, 18: 150, 22: 50, 23: 50,
                   25: 1},
            procedures={"kw": 350, "kw_loop": 50, "twice": 150, "tlen": 150,
                        "strlen": 500},
            edges={("None", "kw"): 50, ("None", "kw_loop"): 50,
                   ("kw_loop", "twice"): 150, ("kw_loop", "kw"): 150,
                   ("twice", "kw"): 150, ("twice", "tlen"): 150,
                   ("kw", "strlen"): 350, ("tlen", "strlen"): 150})

    # Calls whose arguments are other calls' results, at the top and inside
    # a procedure that the loop calls, of procedures that return a
    # parameter or two by an operator, and one given a text: each pass adds
    # 2i + 1, 4i, 2i and 1, so that s is 8 * 820 + 2 * 40.
    NESTED_LEAVES_PROGRAM = (
        "proc (1) = add2(a, b);\n"                           # 1
        "    retp(a + b);\n"                                 # 2
        "endp;\n"                                            # 3
        "proc (1) = twice(a);\n"                             # 4
        "    retp(a + a);\n"                                 # 5
        "endp;\n"                                            # 6
        "proc (1) = first(a, b);\n"                          # 7
        "    retp(a);\n"                                     # 8
        "endp;\n"                                            # 9
        "proc (1) = nest_in(s, i);\n"                        # 10
        "    retp(add2(add2(s, i), first(i, 1)));\n"         # 11
        "endp;\n"                                            # 12
        "s = 0;\n"                                           # 13
        "for i (1, 40, 1);\n"                                # 14
        "    s = add2(add2(s, i), add2(i, 1));\n"            # 15
        "    s = s + twice(twice(i));\n"                     # 16
        "    s = nest_in(s, i);\n"                           # 17
        "    s = s + first(1, \"x\");\n"                     # 18
        "endfor;\n"                                          # 19
        "print s;\n")                                        # 20

    def test_nested_calls_of_small_procedures_are_counted_at_every_depth(self):
        self.assert_counts(
            self.NESTED_LEAVES_PROGRAM, r"\b6640\.0+",
            lines={2: 200, 5: 80, 8: 80, 11: 40, 14: 41, 15: 40, 16: 40, 17: 40, 18: 40, 20: 1},
            procedures={"add2": 200, "twice": 80, "first": 80, "nest_in": 40,
                        "vfor": 160},
            edges={("None", "add2"): 120, ("nest_in", "add2"): 80,
                   ("None", "twice"): 80, ("None", "nest_in"): 40,
                   ("nest_in", "first"): 40, ("None", "first"): 40,
                   ("None", "vfor"): 160})

    # A recursion whose first entry passes two markers (its declaration's
    # line and its first statement's), with statements before and after its
    # inner calls, called from the main program and from a procedure of an
    # included file, three times each: fib2(6) makes 25 calls (13 of them
    # end at n < 2), twice(4) makes fib2(4)'s 9 and fib2(3)'s 5 (5 and 3).
    FIB_PROGRAM = (
        "proc (1) = fib2(n);\n"                 # 1
        "    local a, b;\n"                     # 2
        "    a = 0;\n"                          # 3
        "    if n < 2;\n"                       # 4
        "        retp(n);\n"                    # 5
        "    endif;\n"                          # 6
        "    a = fib2(n - 1);\n"                # 7
        "    b = fib2(n - 2);\n"                # 8
        "    retp(a + b);\n"                    # 9
        "endp;\n"                               # 10
        "#include twice.inc\n"                  # 11
        "s = 0;\n"                              # 12
        "for i (1, 3, 1);\n"                    # 13
        "    s = s + fib2(6) + twice(4);\n"     # 14
        "endfor;\n"                             # 15
        "print s;\n")                           # 16
    TWICE_INCLUDE = (
        "proc (1) = twice(n);\n"                # 1
        "    retp(fib2(n) + fib2(n - 1));\n"    # 2
        "endp;\n")                              # 3

    def test_a_recursion_from_two_sites_counts_its_lines_calls_and_edges(self):
        with open(self.path("twice.inc"), "w") as f:
            f.write(self.TWICE_INCLUDE)
        # s = 3 * (fib(6) + fib(4) + fib(3)) = 3 * 13.
        profiles, counts, hits = self.agreeing_counts(self.FIB_PROGRAM, r"\b39\.0+")
        calls, leaves = 3 * (25 + 9 + 5), 3 * (13 + 5 + 3)
        self.assertEqual(dict(counts[1]), {"fib2": calls, "twice": 3})
        edges = {(caller, callee): n for caller, callee, n in counts[2]}
        self.assertEqual(edges, {("None", "fib2"): 3, ("None", "twice"): 3,
                                 ("twice", "fib2"): 6, ("fib2", "fib2"): calls - 9})
        # A statement's line once a run, not again after each call in it.
        main = [k for k, v in profiles[0]["files"].items() if v.endswith("loops.ov")]
        lines = {line: n for file, line, n in counts[0] if str(file) in main}
        want = {3: calls, 4: calls, 5: leaves, 7: calls - leaves,
                8: calls - leaves, 9: calls - leaves, 14: 3}
        self.assertEqual({line: lines.get(line) for line in want}, want)
        included = [n for file, line, n in counts[0] if str(file) not in main and line == 2]
        self.assertEqual(included, [3])
        for p in profiles:
            procs = {q["name"]: q for q in p["procedures"]}
            self.assertEqual(procs["fib2"]["max_depth"], 6)

    # Calls of procedures that only return their arguments (the executer
    # runs them without a frame), made from inside another procedure: one
    # returns the sum of its two arguments, one its second argument.
    LEAF_CALLS_PROGRAM = (
        "proc (1) = add2(a, b);\n"       # 1
        "    retp(a + b);\n"             # 2
        "endp;\n"                        # 3
        "proc (1) = second(a, b);\n"     # 4
        "    retp(b);\n"                 # 5
        "endp;\n"                        # 6
        "proc (1) = sums(n);\n"          # 7
        "    local s, i;\n"              # 8
        "    s = 0;\n"                   # 9
        "    for i (1, n, 1);\n"         # 10
        "        s = add2(s, i);\n"      # 11
        "        s = second(i, s);\n"    # 12
        "    endfor;\n"                  # 13
        "    retp(s);\n"                 # 14
        "endp;\n"                        # 15
        "t = sums(50) + sums(100);\n"    # 16
        "print t;\n")                    # 17

    def test_calls_without_a_frame_are_counted_as_their_callers_calls(self):
        profiles, counts, hits = self.agreeing_counts(self.LEAF_CALLS_PROGRAM, r"\b6325\.0+")
        # Each call's line once a run; the loop's head once at its start
        # and once per pass begun.
        want = {2: 150, 5: 150, 10: 152, 11: 150, 12: 150, 13: 150, 14: 2, 16: 1}
        self.assertEqual({line: hits.get(line) for line in want}, want)
        procs = dict(counts[1])
        self.assertEqual({name: procs[name] for name in ("add2", "second", "sums")},
                         {"add2": 150, "second": 150, "sums": 2})
        edges = {(caller, callee): calls for caller, callee, calls in counts[2]}
        # The loop value i, read twice a pass, counts for sums, the procedure
        # it is read in, and never for the calls made between its reads.
        self.assertEqual({key: edges.get(key) for key in
                          (("sums", "add2"), ("sums", "second"), ("None", "sums"),
                           ("sums", "vfor"), ("add2", "vfor"), ("second", "vfor"))},
                         {("sums", "add2"): 150, ("sums", "second"): 150, ("None", "sums"): 2,
                          ("sums", "vfor"): 300, ("add2", "vfor"): None,
                          ("second", "vfor"): None})
        for p in profiles:
            procs = {q["name"]: q for q in p["procedures"]}
            self.assertEqual([procs[n]["max_depth"] for n in ("add2", "second", "sums")], [1, 1, 1])
            self.assertLessEqual(procs["add2"]["cumulative_ms"], procs["sums"]["cumulative_ms"])
        # The collector file's records in the words' order, each call's
        # entry, its line and its return together.
        records = self.agreeing_records()
        text = "\n".join(records)
        self.assertEqual(len(re.findall(r"^\+ add2\n\. 1 1\n\. 1 2\n- add2$", text, flags=re.M)),
                         150)
        self.assertEqual(len(re.findall(r"^\+ second\n\. 1 4\n\. 1 5\n- second$", text,
                                        flags=re.M)), 150)

    # Returns made from inside a loop of the callee, and errors trapped in a
    # callee whose caller goes on with the missing value it returns.
    RETURNS_PROGRAM = (
        "proc (1) = find(n, k);\n"                     # 1
        "    local i;\n"                               # 2
        "    for i (1, n, 1);\n"                       # 3
        "        if i == k;\n"                         # 4
        "            retp(i);\n"                       # 5
        "        endif;\n"                             # 6
        "    endfor;\n"                                # 7
        "    retp(0);\n"                               # 8
        "endp;\n"                                      # 9
        "proc (1) = inverse11(x);\n"                   # 10
        "    local y;\n"                               # 11
        "    y = inv(x);\n"                            # 12
        "    if scalmiss(y);\n"                        # 13
        "        retp(-1);\n"                          # 14
        "    endif;\n"                                 # 15
        "    retp(y[1, 1]);\n"                         # 16
        "endp;\n"                                      # 17
        "s = 0;\n"                                     # 18
        "for r (1, 4, 1);\n"                           # 19
        "    s = s + find(5, r * 2);\n"                # 20
        "endfor;\n"                                    # 21
        "trap 1;\n"                                    # 22
        "t = 0;\n"                                     # 23
        "for r (1, 4, 1);\n"                           # 24
        "    t = t + inverse11(eye(2) * (r % 2));\n"   # 25
        "endfor;\n"                                    # 26
        "trap 0;\n"                                    # 27
        "print s t;\n")                                # 28

    def test_returns_from_inside_loops_and_errors_trapped_in_callees(self):
        # find(5, k) for k = 2, 4, 6, 8 finds 2 and 4; the singular matrices
        # of the even passes make inverse11 return -1, the others 1.
        profiles, counts, hits = self.agreeing_counts(self.RETURNS_PROGRAM, r"\b6\.0+ +0\.0+")
        # find's loop head: its start and each pass begun (2, 4, 5 and 5);
        # the test of each pass; the return from the loop in two calls, the
        # one after it in the other two. A procedure's line once a call and
        # once where the main program passes its definition.
        want = {1: 5, 3: 20, 4: 16, 5: 2, 8: 2,
                10: 5, 12: 4, 13: 4, 14: 2, 16: 2,
                19: 5, 20: 4, 24: 5, 25: 4}
        self.assertEqual({line: hits.get(line) for line in want}, want)
        procs = dict(counts[1])
        self.assertEqual({name: procs.get(name) for name in ("find", "inverse11", "inv", "eye")},
                         {"find": 4, "inverse11": 4, "inv": 4, "eye": 4})
        edges = {(caller, callee): calls for caller, callee, calls in counts[2]}
        self.assertEqual({key: edges.get(key) for key in
                          (("None", "find"), ("None", "inverse11"), ("inverse11", "inv"))},
                         {("None", "find"): 4, ("None", "inverse11"): 4, ("inverse11", "inv"): 4})
        # The collector file's records in the words' order.
        records = self.agreeing_records()
        calls = [l for l in records if l[0] in "+-" and l.split()[1] in ("find", "inverse11")]
        self.assertEqual(calls, ["+ find", "- find"] * 4 + ["+ inverse11", "- inverse11"] * 4)

    # Calls made after the session has run a while (a wait of at least 0.12
    # s on line 10 first): a JSON-only session then times its calls by the
    # session clock, and a leaf call while that clock stands still only
    # counts, its counts added to the records later. Leaf calls of a loop and
    # a recursion of frame calls.
    LONG_SESSION_PROGRAM = (
        "proc (1) = add2(a, b);\n"                           # 1
        "    retp(a + b);\n"                                 # 2
        "endp;\n"                                            # 3
        "proc (1) = fib(n);\n"                               # 4
        "    if n < 2;\n"                                    # 5
        "        retp(n);\n"                                 # 6
        "    endif;\n"                                       # 7
        "    retp(fib(n - 1) + fib(n - 2));\n"               # 8
        "endp;\n"                                            # 9
        "t0 = hsec; do until hsec >= t0 + 12; endo;\n"       # 10
        "s = 0;\n"                                           # 11
        "for i (1, 20000, 1);\n"                             # 12
        "    s = add2(s, i);\n"                              # 13
        "endfor;\n"                                          # 14
        "f = 0;\n"                                           # 15
        "for r (1, 20, 1);\n"                                # 16
        "    f = f + fib(12);\n"                             # 17
        "endfor;\n"                                          # 18
        "print s f;\n")                                      # 19

    def long_session_counts(self, source, output):
        """The counts of source's four profiles (four_profiles), their outputs
        matching output, or those of a failed run when output is None, the
        same in all four but for the wait's line 10 and its clock reads."""
        profiles, outputs = self.four_profiles(source)
        counts = []
        for out, p in zip(outputs, profiles):
            if output is None:
                self.assertIn("Program execute failed", out)
            else:
                self.assertRegex(out, output)
            lines, procs, edges = self.profile_counts(p)
            counts.append(([l for l in lines if l[1] != 10], [q for q in procs if q[0] != "hsec"],
                           [e for e in edges if e[1] != "hsec"]))
        for c in counts[1:]:
            self.assertEqual(c, counts[0])
        return profiles, counts

    def test_calls_late_in_a_long_session_count_as_early_ones(self):
        profiles, counts = self.long_session_counts(self.LONG_SESSION_PROGRAM,
                                                    r"\b2\.0001000e\+08 +2880\.0+")
        hits = {line: calls for _, line, calls in counts[0][0]}
        # fib(12) makes 2 * fib(13) - 1 = 465 calls, fib(13) = 233 of them
        # with n < 2; the leaf call's line once a pass.
        self.assertEqual({line: hits.get(line) for line in (2, 5, 6, 12, 13, 14, 16, 17)},
                         {2: 20000, 5: 9300, 6: 4660, 12: 20001,
                          13: 20000, 14: 20000, 16: 21, 17: 20})
        self.assertEqual({name: calls for name, calls in counts[0][1]},
                         {"add2": 20000, "fib": 9300, "vfor": 20000})
        edges = {(caller, callee): calls for caller, callee, calls in counts[0][2]}
        # (The loop value i, read once a pass, counts as a call of vfor.)
        self.assertEqual(edges, {("None", "add2"): 20000, ("None", "fib"): 20,
                                 ("fib", "fib"): 9280, ("None", "vfor"): 20000})
        for p in profiles:
            procs = {q["name"]: q for q in p["procedures"]}
            self.assertEqual(procs["fib"]["max_depth"], 12)
            self.assertLessEqual(procs["fib"]["self_ms"], procs["fib"]["cumulative_ms"])
            self.assertLessEqual(procs["add2"]["cumulative_ms"], p["session"]["duration_ms"])

    # Two intrinsics called in turn, one in a procedure and one in its
    # caller (ntos in named, strlen beside it; strsect in piece, strlen
    # beside it), late in a long session, strlen's 1 x 1 matrix summed: the
    # first loop's c sums the lengths of "n1" ... "n20000" (9 * 2 + 90 * 3 +
    # 900 * 4 + 9000 * 5 + 10001 * 6 = 108894) and twice 1 ... 20000; the
    # second's d twice the widths 1 ... 8, 2500 times each.
    INTRINSICS_IN_TURN_PROGRAM = (
        "proc (2) = named(a);\n"                              # 1
        "    retp(\"n\" $+ ntos(a), a * 2);\n"                # 2
        "endp;\n"                                             # 3
        "proc (2) = piece(s, w);\n"                           # 4
        "    retp(strsect(s, 1, w), w);\n"                    # 5
        "endp;\n"                                             # 6
        "c = 0; t = \"\"; x = 0; w = 0;\n"                     # 7
        "s = \"abcdefgh\";\n"                                 # 8
        "d = 0;\n"                                            # 9
        "t0 = hsec; do until hsec >= t0 + 12; endo;\n"        # 10
        "for i (1, 20000, 1);\n"                              # 11
        "    { t, x } = named(i);\n"                          # 12
        "    c = c + strlen(t) + x;\n"                        # 13
        "endfor;\n"                                           # 14
        "for i (1, 20000, 1);\n"                              # 15
        "    { t, w } = piece(s, i % 8 + 1);\n"               # 16
        "    d = d + strlen(t) + w;\n"                        # 17
        "endfor;\n"                                           # 18
        "print c d;\n")                                       # 19

    def test_intrinsics_called_in_turn_late_in_a_long_session_are_each_counted(self):
        _, counts = self.long_session_counts(self.INTRINSICS_IN_TURN_PROGRAM,
                                             r"\b4\.0012889e\+08 +180000\.0+")
        hits = {line: calls for _, line, calls in counts[0][0]}
        self.assertEqual({line: hits.get(line) for line in (2, 5, 11, 12, 13, 14, 15, 16, 17, 18)},
                         {2: 20000, 5: 20000, 11: 20001, 12: 20000, 13: 20000, 14: 20000,
                          15: 20001, 16: 20000, 17: 20000, 18: 20000})
        self.assertEqual({name: calls for name, calls in counts[0][1]},
                         {"named": 20000, "ntos": 20000, "piece": 20000, "strsect": 20000,
                          "strlen": 40000, "vfor": 40000})
        edges = {(caller, callee): calls for caller, callee, calls in counts[0][2]}
        self.assertEqual(edges, {("None", "named"): 20000, ("named", "ntos"): 20000,
                                 ("None", "piece"): 20000, ("piece", "strsect"): 20000,
                                 ("None", "strlen"): 40000, ("None", "vfor"): 40000})

    def test_a_long_session_that_fails_keeps_its_deferred_calls(self):
        # The leaf calls of the loop's passes before the error at pass 15000
        # (a product of two row vectors, made after both of them) are counted in their site when the
        # run stops.
        source = self.LONG_SESSION_PROGRAM.replace(
            "    s = add2(s, i);\n",
            "    s = add2(s, i);\n    if i == 15000; y = ones(1, 2) * ones(1, 2); endif;\n")
        _, counts = self.long_session_counts(source, None)
        hits = {line: calls for _, line, calls in counts[0][0]}
        # The loop's head at its start and each pass begun, its endfor at
        # each pass ended.
        self.assertEqual({line: hits.get(line) for line in (2, 12, 13, 15)},
                         {2: 15000, 12: 15001, 13: 15000, 15: 14999})
        # (i is read twice a pass, by the call and by the test.)
        self.assertEqual({name: calls for name, calls in counts[0][1]},
                         {"add2": 15000, "vfor": 30000, "ones": 2})

    def test_a_recursion_that_fails_charges_its_open_calls_nothing(self):
        profiles, counts, hits = self.agreeing_counts(self.FAILING_CALLS_PROGRAM)
        self.assertEqual({line: hits.get(line) for line in (2, 3, 5, 7, 8)},
                         {2: 5, 3: 1, 5: 4, 7: 1, 8: None})
        self.assertEqual(dict(counts[1]), {"fails": 5})
        for p in profiles:
            procs = {q["name"]: q for q in p["procedures"]}
            self.assertEqual(procs["fails"]["max_depth"], 5)
            self.assertEqual(procs["fails"]["cumulative_ms"], 0)

    # A recursion that calls itself, another procedure with a frame and one
    # without (a leaf), each pass of its recursion making one of the two:
    # walk(30) makes 31 calls of walk, 10 of half (n = 3, 6, ..., 30) and 20
    # of add2, and returns the sum of n / 2 over those n and n over the
    # others: 465 - 165 / 2 = 382.5. Run early in the session (calls timed
    # by the counter) and after a wait of 0.12 s (calls on the session
    # clock), {wait} standing for the wait's hundredths on line 10.
    WALK_PROGRAM = (
        "proc (1) = half(n);\n"                             # 1
        "    local h;\n"                                    # 2
        "    h = n / 2;\n"                                  # 3
        "    retp(h);\n"                                    # 4
        "endp;\n"                                           # 5
        "proc (1) = add2(a, b);\n"                          # 6
        "    retp(a + b);\n"                                # 7
        "endp;\n"                                           # 8
        "s = 0;\n"                                          # 9
        "t0 = hsec; do until hsec >= t0 + {wait}; endo;\n"  # 10
        "proc (1) = walk(n);\n"                             # 11
        "    local w;\n"                                    # 12
        "    if n < 1;\n"                                   # 13
        "        retp(0);\n"                                # 14
        "    endif;\n"                                      # 15
        "    if n % 3 == 0;\n"                              # 16
        "        retp(walk(n - 1) + half(n));\n"            # 17
        "    endif;\n"                                      # 18
        "    w = walk(n - 1);\n"                            # 19
        "    retp(add2(w, n));\n"                           # 20
        "endp;\n"                                           # 21
        "for r (1, 40, 1);\n"                               # 22
        "    s = s + walk(30);\n"                           # 23
        "endfor;\n"                                         # 24
        "print s;\n")                                       # 25

    def test_a_recursion_through_other_calls_counts_each_of_its_lines(self):
        for wait in (0, 12):
            with self.subTest(wait=wait):
                profiles, counts = self.long_session_counts(
                    self.WALK_PROGRAM.replace("{wait}", str(wait)), r"\b15300\.0+")
                hits = {line: calls for _, line, calls in counts[0][0]}
                # Forty runs of walk(30); a statement's line once a run,
                # whatever calls it makes.
                want = {3: 400, 4: 400, 7: 800, 13: 1240, 14: 40, 16: 1200, 17: 400,
                        19: 800, 20: 800, 22: 41, 23: 40}
                self.assertEqual({line: hits.get(line) for line in want}, want)
                self.assertEqual({name: calls for name, calls in counts[0][1]},
                                 {"walk": 1240, "half": 400, "add2": 800})
                edges = {(caller, callee): calls for caller, callee, calls in counts[0][2]}
                self.assertEqual(edges, {("None", "walk"): 40, ("walk", "walk"): 1200,
                                         ("walk", "half"): 400, ("walk", "add2"): 800})
                for p in profiles:
                    procs = {q["name"]: q for q in p["procedures"]}
                    self.assertEqual({name: procs[name]["max_depth"] for name in procs
                                      if name != "hsec"}, {"walk": 31, "half": 1, "add2": 1})
                    # On the counter, walk's own times and its callees' add
                    # up to the outermost calls' time; on the session clock a
                    # frame's own time never goes below zero where a callee
                    # took the counter (a call site's first call), so that
                    # they may add up to more.
                    edge = {(e["caller"], e["callee"]): e for e in p["edges"]}
                    outermost = edge[(None, "walk")]["cumulative_ms"]
                    own = (procs["walk"]["self_ms"] + procs["half"]["cumulative_ms"] +
                           procs["add2"]["cumulative_ms"])
                    if wait == 0:
                        self.assertAlmostEqual(own, outermost, delta=0.005)
                    self.assertLessEqual(procs["walk"]["self_ms"], procs["walk"]["cumulative_ms"])
                    self.assertLessEqual(outermost, p["session"]["duration_ms"])
                    self.assertLessEqual(sum(l["self_ms"] for l in p["lines"]),
                                         p["session"]["duration_ms"] + 0.01)

    # Calls as arguments of calls (three sites in one statement: a leaf, a
    # procedure with a local and branches, one with a loop), then a
    # recursion whose calls are arguments of its own call, on the session
    # clock: add3 makes 3 calls a pass, clamp takes i % 10 below 2 for 0 and
    # 1, above 7 for 8 and 9, tri(n) tests its loop n + 1 times; tak(6, 4, 2)
    # makes 53 calls, 13 of them with y < x, 6 deep.
    CALLS_IN_CALLS_PROGRAM = (
        "proc (1) = add3(a, b, c);\n"                                      # 1
        "    retp(a + b + c);\n"                                           # 2
        "endp;\n"                                                          # 3
        "proc (1) = tak(x, y, z);\n"                                       # 4
        "    if y < x;\n"                                                  # 5
        "        retp(tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y)));\n"  # 6
        "    endif;\n"                                                     # 7
        "    retp(z);\n"                                                   # 8
        "endp;\n"                                                          # 9
        "t0 = hsec; do until hsec >= t0 + 12; endo;\n"                     # 10
        "proc (1) = clamp(v, lo, hi);\n"                                   # 11
        "    local r;\n"                                                   # 12
        "    if v < lo;\n"                                                 # 13
        "        r = lo;\n"                                                # 14
        "    elseif v > hi;\n"                                             # 15
        "        r = hi;\n"                                                # 16
        "    else;\n"                                                      # 17
        "        r = v;\n"                                                 # 18
        "    endif;\n"                                                     # 19
        "    retp(r);\n"                                                   # 20
        "endp;\n"                                                          # 21
        "proc (1) = tri(n);\n"                                             # 22
        "    local t, k;\n"                                                # 23
        "    t = 0;\n"                                                     # 24
        "    k = 0;\n"                                                     # 25
        "    do while k < n;\n"                                            # 26
        "        k = k + 1;\n"                                             # 27
        "        t = t + k;\n"                                             # 28
        "    endo;\n"                                                      # 29
        "    retp(t);\n"                                                   # 30
        "endp;\n"                                                          # 31
        "s = 0;\n"                                                         # 32
        "for i (1, 3000, 1);\n"                                            # 33
        "    s = add3(add3(s, i, 0), clamp(i % 10, 2, 7), add3(i, -i, tri(i % 4)));\n"  # 34
        "endfor;\n"                                                        # 35
        "u = 0;\n"                                                         # 36
        "for r (1, 10, 1);\n"                                              # 37
        "    u = u + tak(6, 4, 2);\n"                                      # 38
        "endfor;\n"                                                        # 39
        "print s u;\n")                                                    # 40

    def test_calls_as_arguments_of_calls_count_each_call_once(self):
        # s = sum(i) + 300 * (2 + 2 + 2 + ... + 7 + 7 + 7) + 750 * (0 + 1 + 3 + 6).
        profiles, counts = self.long_session_counts(self.CALLS_IN_CALLS_PROGRAM,
                                                    r"\b4522500\.0+ +30\.0+")
        hits = {line: calls for _, line, calls in counts[0][0]}
        # An elseif's and an else's line: once for the jump to the endif
        # that ends the branch before it (which lies on that line), once for
        # the test or the branch it starts. A loop's line: once as the
        # statement, then once per test.
        want = {2: 9000, 5: 530, 6: 130, 8: 400,
                13: 3000, 14: 600, 15: 600 + 2400, 16: 600, 17: 600 + 1800, 18: 1800,
                20: 3000, 24: 3000, 25: 3000, 26: 750 * (2 + 3 + 4 + 5), 27: 4500, 28: 4500,
                30: 3000, 32: 1, 33: 3001, 34: 3000, 36: 1, 37: 11, 38: 10}
        self.assertEqual({line: hits.get(line) for line in want}, want)
        # (i read five times a pass; r not at all.)
        self.assertEqual({name: calls for name, calls in counts[0][1]},
                         {"add3": 9000, "clamp": 3000, "tri": 3000, "tak": 530,
                          "vfor": 15000})
        edges = {(caller, callee): calls for caller, callee, calls in counts[0][2]}
        self.assertEqual(edges, {("None", "add3"): 9000, ("None", "clamp"): 3000,
                                 ("None", "tri"): 3000, ("None", "tak"): 10,
                                 ("tak", "tak"): 520, ("None", "vfor"): 15000})
        for p in profiles:
            procs = {q["name"]: q for q in p["procedures"]}
            self.assertEqual({name: procs[name]["max_depth"]
                              for name in ("add3", "clamp", "tri", "tak")},
                             {"add3": 1, "clamp": 1, "tri": 1, "tak": 6})
            for name in ("add3", "clamp", "tri", "tak"):
                self.assertLessEqual(procs[name]["self_ms"], procs[name]["cumulative_ms"])
            self.assertEqual(p["session"]["peak_stack_depth"], 6)

    # String leaves answered without a frame: keyof returns an element of a
    # global string array, is_hit and differs compare two string parameters.
    # Passes: the loop's count, for the runs at two counts.
    @staticmethod
    def string_leaves_program(passes):
        return (
            "keys = \"key1\";\n"                                          # 1
            "for j (2, 10, 1);\n"                                         # 2
            "    keys = keys $| (\"key\" $+ sprintf(\"%d\", j));\n"       # 3
            "endfor;\n"                                                   # 4
            "proc (1) = keyof(i);\n"                                      # 5
            "    retp(keys[i % 10 + 1]);\n"                               # 6
            "endp;\n"                                                     # 7
            "proc (1) = is_hit(a, b);\n"                                  # 8
            "    retp(a $== b);\n"                                        # 9
            "endp;\n"                                                     # 10
            "proc (1) = differs(a, b);\n"                                 # 11
            "    retp(a $/= b);\n"                                        # 12
            "endp;\n"                                                     # 13
            "want = \"key7\";\n"                                          # 14
            "c = 0;\n"                                                    # 15
            "d = 0;\n"                                                    # 16
            "e = 0;\n"                                                    # 17
            "for i (1, PASSES, 1);\n"                                     # 18
            "    c = c + is_hit(keyof(i), \"key7\");\n"                   # 19
            "    d = d + is_hit(want, keyof(i + 3));\n"                   # 20
            "    e = e + differs(keyof(i), want);\n"                      # 21
            "endfor;\n"                                                   # 22
            "print c d e;\n").replace("PASSES", str(passes))             # 23

    def test_string_leaves_profile_as_the_words_do_on_the_runner(self):
        # keyof(i) is "key7" where i % 10 == 6, keyof(i + 3) where
        # i % 10 == 3: over 30 passes c and d are 3 each, e 30 - 3. keyof is
        # called three times a pass, is_hit twice, differs once; i is read
        # three times a pass, j once in each of the 9 passes that build keys.
        profiles, counts, hits = self.agreeing_counts(self.string_leaves_program(30),
                                                      r"\b3\.0+ +3\.0+ +27\.0+")
        self.agreeing_records()
        self.assertEqual(dict(counts[1]), {"keyof": 90, "is_hit": 60, "differs": 30,
                                           "sprintf": 9, "vfor": 99})
        edges = {(caller, callee): calls for caller, callee, calls in counts[2]}
        self.assertEqual(edges, {("None", "keyof"): 90, ("None", "is_hit"): 60,
                                 ("None", "differs"): 30, ("None", "sprintf"): 9,
                                 ("None", "vfor"): 99})
        # The callees' lines are hit once a call; the loop's statements once
        # a pass.
        self.assertEqual({line: hits.get(line) for line in (6, 9, 12, 19, 20, 21)},
                         {6: 90, 9: 60, 12: 30, 19: 30, 20: 30, 21: 30})
        masked = [mask_json(json.dumps(p, indent=1), self.dir) for p in profiles]
        self.assertEqual(masked[0], masked[2])
        # No call leaves the runner: the leaves do not grow with the passes.
        # (A string constant's push may still be left to the words: it is no
        # call.) The longer run makes more frameless calls than a run has
        # frames: each gives back the frame that its frame entry reserved.
        few, out = self.leaves(self.string_leaves_program(30))
        many, out_many = self.leaves(self.string_leaves_program(5000))
        self.assertRegex(out, r"\b3\.0+ +3\.0+ +27\.0+")
        self.assertRegex(out_many, r"\b500\.0+ +500\.0+ +4500\.0+")
        for leaves in (few, many):
            leaves.pop("STRCON_ORVIK", None)
        self.assertEqual(many, few)

    # The calls that the leaves cannot answer take the frame: each program
    # with its output (or None for an error), its calls by procedure and the
    # hits of the callees' body lines, each the words' alike.
    STRING_LEAF_FRAMES = {
        # keys holds three elements: the fourth call's keys[4] fails in
        # keyof, after three compares.
        "index out of range": (
            "keys = \"k1\" $| \"k2\" $| \"k3\";\n"         # 1
            "proc (1) = keyof(i);\n"                       # 2
            "    retp(keys[i]);\n"                         # 3
            "endp;\n"                                      # 4
            "proc (1) = is_hit(a, b);\n"                   # 5
            "    retp(a $== b);\n"                         # 6
            "endp;\n"                                      # 7
            "c = 0;\n"                                     # 8
            "for i (1, 5, 1);\n"                           # 9
            "    c = c + is_hit(keyof(i), \"k2\");\n"      # 10
            "endfor;\n"                                    # 11
            "print \"not reached\";\n",                    # 12
            None, {"keyof": 4, "is_hit": 3}, {3: 4, 6: 3}),
        # keys becomes a matrix before the third call: "a" $+ "b", then
        # 30 + 40.
        "a matrix in the global": (
            "keys = \"a\" $| \"b\" $| \"c\" $| \"d\";\n"   # 1
            "proc (1) = keyof(i);\n"                       # 2
            "    retp(keys[i]);\n"                         # 3
            "endp;\n"                                      # 4
            "s = \"\";\n"                                  # 5
            "t = 0;\n"                                     # 6
            "for i (1, 4, 1);\n"                           # 7
            "    if i == 3;\n"                             # 8
            "        keys = seqa(10, 10, 4);\n"            # 9
            "    endif;\n"                                 # 10
            "    x = keyof(i);\n"                          # 11
            "    if i < 3;\n"                              # 12
            "        s = s $+ x;\n"                        # 13
            "    else;\n"                                  # 14
            "        t = t + x;\n"                         # 15
            "    endif;\n"                                 # 16
            "endfor;\n"                                    # 17
            "print s t;\n",                                # 18
            r"\bab +70\.0+\b", {"keyof": 4}, {3: 4}),
        # Numbers compared as strings: equal where their bytes are, i == 3
        # once in 1 ... 5, and i == 2.5 never.
        "arguments that are no strings": (
            "proc (1) = is_hit(a, b);\n"                   # 1
            "    retp(a $== b);\n"                         # 2
            "endp;\n"                                      # 3
            "c = 0;\n"                                     # 4
            "d = 0;\n"                                     # 5
            "for i (1, 5, 1);\n"                           # 6
            "    c = c + is_hit(i, 3);\n"                  # 7
            "    d = d + is_hit(i, 2.5);\n"                # 8
            "endfor;\n"                                    # 9
            "print c d;\n",                                # 10
            r"\b1\.0+ +0\.0+\b", {"is_hit": 10}, {2: 10}),
    }

    # Procedures answered without a frame in the profiled runner, the hooks
    # handed what the frame's run hands them. WAIT: hundredths of a second
    # waited at line 7 first, so that a long session's calls take the
    # session clock's deferred counts.
    # tlen returns its one text's length: a constant text, a text that the
    # call's argument makes, and at one site a variable holding a string on
    # two passes of three and ntos's 1 x 1 string array (which takes the
    # frame) on the third; its strlen counts as an intrinsic's call.
    @staticmethod
    def text_length_program(passes, wait):
        return (
            "proc (1) = tlen(s);\n"                                        # 1
            "    retp(strlen(s));\n"                                       # 2
            "endp;\n"                                                      # 3
            "g = \"global text\";\n"                                       # 4
            "c = 0;\n"                                                     # 5
            "d = 0;\n"                                                     # 6
            "t0 = hsec; do until hsec >= t0 + WAIT; endo;\n"               # 7
            "for i (1, PASSES, 1);\n"                                      # 8
            "    c = c + tlen(\"alpha beta\") + tlen(g $+ \"?\");\n"       # 9
            "    u = g $+ \"!\";\n"                                        # 10
            "    if i % 3 == 0;\n"                                         # 11
            "        u = ntos(i);\n"                                       # 12
            "    endif;\n"                                                 # 13
            "    d = d + tlen(u);\n"                                       # 14
            "endfor;\n"                                                    # 15
            "print sprintf(\"%.0f\", c) $+ \" \" $+ sprintf(\"%.0f\", d);\n"
        ).replace("PASSES", str(passes)).replace("WAIT", str(wait))

    # same3 and diff3 compare two texts and step on the truth through a
    # local, over two lines; inl at once. Their texts: an element of sa, a
    # constant, a variable holding an element, and on every fifth pass a
    # number (which takes the frame: the words compare its text).
    @staticmethod
    def string_tail_program(passes, wait):
        return (
            "proc (1) = same3(a, b, w);\n"                                 # 1
            "    local r;\n"                                               # 2
            "    r = a $== b;\n"                                           # 3
            "    retp(r * w);\n"                                           # 4
            "endp;\n"                                                      # 5
            "sa = \"k1\" $| \"k2\" $| \"k3\" $| \"k4\";\n"                  # 6
            "t0 = hsec; do until hsec >= t0 + WAIT; endo;\n"               # 7
            "proc (1) = diff3(a, b);\n"                                    # 8
            "    local r;\n"                                               # 9
            "    r = a $/= b;\n"                                           # 10
            "    retp(r - 3);\n"                                           # 11
            "endp;\n"                                                      # 12
            "proc (1) = inl(a, b, w);\n"                                   # 13
            "    retp((a $== b) + w);\n"                                   # 14
            "endp;\n"                                                      # 15
            "c = 0; d = 0; e = 0; w = 2;\n"                                # 16
            "for i (1, PASSES, 1);\n"                                      # 17
            "    k = i % 4 + 1;\n"                                         # 18
            "    c = c + same3(sa[k], \"k3\", 2) + same3(sa[k], \"k3\", w);\n"  # 19
            "    t = sa[k];\n"                                             # 20
            "    if i % 5 == 0; t = 7; endif;\n"                           # 21
            "    d = d + diff3(t, \"k1\");\n"                              # 22
            "    e = e + inl(t, sa[5 - k], w);\n"                          # 23
            "endfor;\n"                                                    # 24
            "print sprintf(\"%.0f\", c) $+ \" \" $+ sprintf(\"%.0f\", d) $+ \" \" $+\n"
            "    sprintf(\"%.0f\", e);\n"
        ).replace("PASSES", str(passes)).replace("WAIT", str(wait))

    def counts_after_a_wait(self, source, output):
        """The counts of source's four profiles (four_profiles), their
        outputs holding the line output, the same in all four but for the
        wait's line 7 and its clock reads: the profiles, the counts and the
        line hits."""
        profiles, outputs = self.four_profiles(source)
        counts = []
        for out, p in zip(outputs, profiles):
            self.assertIn(output + "\n", out)
            lines, procs, edges = self.profile_counts(p)
            counts.append(([l for l in lines if l[1] != 7], [q for q in procs if q[0] != "hsec"],
                           [e for e in edges if e[1] != "hsec"]))
        for c in counts[1:]:
            self.assertEqual(c, counts[0])
        return profiles, counts[0], {line: calls for _, line, calls in counts[0][0]}

    def test_text_length_calls_profile_as_the_words_do(self):
        # c gains 10 + 12 a pass. d gains 12 on a pass that i % 3 == 0 does
        # not hold on, else the count of i's digits: over 30 passes
        # 20 * 12 + 3 * 1 + 7 * 2 = 257; over 20000 passes 13334 * 12 plus
        # the digits of the 6666 multiples of 3 (3 of one digit, 30 of two,
        # 300 of three, 3000 of four, 3333 of five) = 160008 + 29628.
        for passes, wait, output in ((30, 0, "660 257"), (20000, 12, "440000 189636")):
            with self.subTest(passes=passes):
                profiles, counts, hits = self.counts_after_a_wait(
                    self.text_length_program(passes, wait), output)
                self.assertEqual({line: hits.get(line) for line in (2, 9, 10, 12, 14)},
                                 {2: 3 * passes, 9: passes, 10: passes, 12: passes // 3,
                                  14: passes})
                procs = dict(counts[1])
                self.assertEqual({name: procs.get(name) for name in ("tlen", "strlen", "ntos")},
                                 {"tlen": 3 * passes, "strlen": 3 * passes,
                                  "ntos": passes // 3})
                edges = {(caller, callee): calls for caller, callee, calls in counts[2]}
                self.assertEqual(edges.get(("None", "tlen")), 3 * passes)
                self.assertEqual(edges.get(("tlen", "strlen")), 3 * passes)
                for p in profiles:
                    q = {r["name"]: r for r in p["procedures"]}
                    self.assertEqual(q["tlen"]["max_depth"], 1)
                    self.assertLessEqual(q["tlen"]["self_ms"], q["tlen"]["cumulative_ms"])
                if not wait:
                    # (The collector file's records of the short run, in
                    # the words' order.)
                    self.agreeing_records()

    def test_text_compares_with_a_step_profile_as_the_words_do(self):
        # sa[k] is "k3" on one pass of four: c gains 2 + 2 there. t is "k1"
        # where k == 1 (i % 4 == 0) but on every fifth pass (7): d gains
        # 0 - 3 there, else 1 - 3; sa[k] and sa[5 - k] never match, and 7
        # matches no text: e gains 2 a pass. Over 40 passes, 10 of them with
        # "k3", i % 4 == 0 on 10, 2 of which (20, 40) are fifth passes:
        # d = 8 * -3 + 32 * -2 = -88. Over 20000: 5000 passes with "k3",
        # 5000 with i % 4 == 0, 1000 of them fifth passes: d = 4000 * -3 +
        # 16000 * -2.
        for passes, wait, output in ((40, 0, "40 -88 80"),
                                     (20000, 12, "20000 -44000 40000")):
            with self.subTest(passes=passes):
                profiles, counts, hits = self.counts_after_a_wait(
                    self.string_tail_program(passes, wait), output)
                # The declarations' lines once a call (and once at their
                # definition), each body line once a call.
                self.assertEqual({line: hits.get(line) for line in (1, 3, 4, 8, 10, 11, 14)},
                                 {1: 2 * passes + 1, 3: 2 * passes, 4: 2 * passes,
                                  8: passes + 1, 10: passes, 11: passes, 14: passes})
                procs = dict(counts[1])
                self.assertEqual({name: procs.get(name) for name in ("same3", "diff3", "inl")},
                                 {"same3": 2 * passes, "diff3": passes, "inl": passes})
                for p in profiles:
                    q = {r["name"]: r for r in p["procedures"]}
                    self.assertEqual(q["same3"]["max_depth"], 1)
                if not wait:
                    self.agreeing_records()

    def test_string_leaves_that_take_the_frame_profile_as_the_words_do(self):
        for name, (source, output, calls, body) in self.STRING_LEAF_FRAMES.items():
            with self.subTest(name):
                _, counts, hits = self.agreeing_counts(source, output)
                self.agreeing_records()
                self.assertEqual({p: n for p, n in counts[1] if p in calls}, calls)
                self.assertEqual({line: hits.get(line) for line in body}, body)

    def test_a_string_leaf_index_out_of_range_fails_as_the_words_do(self):
        with open(self.path("loops.ov"), "w") as f:
            f.write(self.STRING_LEAF_FRAMES["index out of range"][0])
        error = self.words_error()
        self.assertIn("error G0058 : Index out of range\n"
                      "\t%s, line 3\n"
                      "Currently active call:\n"
                      "\t%s, Line 3 in keyof\n"
                      "Traceback:\n" % (self.path("loops.ov"), self.path("loops.ov")),
                      error)
        self.assertIn(", Line 10 in  <main>\n", error)

    def test_string_leaves_redefined_between_calls_profile_as_the_words_do(self):
        # A nested run redefines both after the second pass: keyof with a
        # local, is_hit as $/=. Passes 1 and 2 compare "b" and "c" with "c"
        # (0, 1); passes 3 and 4 "d!" and "a!" (4 % 4 + 1 = 1) with "c"
        # (1, 1), each weighed by 10 ^ (i - 1).
        with open(self.path("redefined.orv"), "w") as f:
            f.write("proc (1) = keyof(i);\n    local k;\n    k = keys[i % 4 + 1];\n"
                    "    retp(k $+ \"!\");\nendp;\n"
                    "proc (1) = is_hit(a, b);\n    retp(a $/= b);\nendp;\n")
        _, counts, _ = self.agreeing_counts(
            "keys = \"a\" $| \"b\" $| \"c\" $| \"d\";\n"
            "proc (1) = keyof(i);\n"
            "    retp(keys[i % 4 + 1]);\n"
            "endp;\n"
            "proc (1) = is_hit(a, b);\n"
            "    retp(a $== b);\n"
            "endp;\n"
            "s = 0;\n"
            "for i (1, 4, 1);\n"
            "    s = s + is_hit(keyof(i), \"c\") * 10 ^ (i - 1);\n"
            "    if i == 2;\n"
            "        run -r redefined.orv;\n"
            "    endif;\n"
            "endfor;\n"
            "print sprintf(\"%.0f\", s);\n", r"\b1110\b")
        self.agreeing_records()
        self.assertEqual({p: n for p, n in counts[1] if p in ("keyof", "is_hit")},
                         {"keyof": 4, "is_hit": 4})

    def test_string_leaves_in_the_profiled_borrowing_runner_profile_as_the_words_do(self):
        # el borrows x on every pass, so the loop runs in the profiled
        # borrowing runner, which answers keyof and is_hit without frames
        # too. el(x, i) is 2 * x[i % 4 + 1], 20 a cycle of four passes;
        # keyof(i) is "c" where i % 4 == 2: over 20 passes s = 100, c = 5.
        def program(passes):
            return ("keys = \"a\" $| \"b\" $| \"c\" $| \"d\";\n"     # 1
                    "proc (1) = keyof(i);\n"                         # 2
                    "    retp(keys[i % 4 + 1]);\n"                   # 3
                    "endp;\n"                                        # 4
                    "proc (1) = is_hit(a, b);\n"                     # 5
                    "    retp(a $== b);\n"                           # 6
                    "endp;\n"                                        # 7
                    "proc (1) = el(x, i);\n"                         # 8
                    "    retp(x[i % 4 + 1] * 2);\n"                  # 9
                    "endp;\n"                                        # 10
                    "x = seqa(1, 1, 4);\n"                           # 11
                    "s = 0;\n"                                       # 12
                    "c = 0;\n"                                       # 13
                    "for i (1, PASSES, 1);\n"                        # 14
                    "    s = s + el(x, i);\n"                        # 15
                    "    c = c + is_hit(keyof(i), \"c\");\n"         # 16
                    "endfor;\n"                                      # 17
                    "print s c;\n").replace("PASSES", str(passes))  # 18
        profiles, counts, hits = self.agreeing_counts(program(20), r"\b100\.0+ +5\.0+\b")
        self.agreeing_records()
        self.assertEqual({p: n for p, n in counts[1] if p in ("keyof", "is_hit", "el")},
                         {"keyof": 20, "is_hit": 20, "el": 20})
        self.assertEqual({line: hits.get(line) for line in (3, 6, 9, 15, 16)},
                         {3: 20, 6: 20, 9: 20, 15: 20, 16: 20})
        masked = [mask_json(json.dumps(p, indent=1), self.dir) for p in profiles]
        self.assertEqual(masked[0], masked[2])
        few, out = self.leaves(program(20))
        many, out_many = self.leaves(program(5000))
        self.assertRegex(out_many, r"\b25000\.0+ +1250\.0+\b")
        for leaves in (few, many):
            leaves.pop("STRCON_ORVIK", None)
        self.assertEqual(many, few)

    def test_a_branchy_callee_without_a_loop_keeps_its_hits_and_times(self):
        # A callee with a local (a frame call), no call and no loop, one of
        # its branches slow; the caller's statement goes on after the return
        # with slow work of its own. i % 100 below 20: 600 of the 3000 calls,
        # above 70: 870, else 1530.
        source = ("proc (1) = cl(v, lo, hi);\n"                                    # 1
                  "    local r;\n"                                                 # 2
                  "    if v < lo;\n"                                               # 3
                  "        r = sumc(seqa(1, 1, 200000));\n"                        # 4
                  "    elseif v > hi;\n"                                           # 5
                  "        r = hi;\n"                                              # 6
                  "    else;\n"                                                    # 7
                  "        r = v;\n"                                               # 8
                  "    endif;\n"                                                   # 9
                  "    retp(r);\n"                                                 # 10
                  "endp;\n"                                                        # 11
                  "s = 0;\n"                                                       # 12
                  "for i (1, 3000, 1);\n"                                          # 13
                  "    s = s + cl(i % 100, 20, 70) + sumc(seqa(1, 1, 50000));\n"   # 14
                  "endfor;\n"                                                      # 15
                  "print s;\n")                                                    # 16
        profiles, outputs = self.four_profiles(source)
        for out in outputs:
            # 600 * 20000100000 + 870 * 70 + 3000 * 1250025000 + 30 * (20 + ... + 70).
            self.assertRegex(out, r"\b1\.5750135e\+13\b")
        counts = [self.profile_counts(p) for p in profiles]
        for c in counts[1:]:
            self.assertEqual(c, counts[0])
        hits = {line: calls for _, line, calls in counts[0][0]}
        # An elseif's and an else's line: the test or branch it starts, and
        # the jump to the endif that ends the branch before it.
        want = {1: 3001, 2: 3000, 3: 3000, 4: 600, 5: 600 + 2400, 6: 870, 7: 870 + 1530,
                8: 1530, 9: 1530, 10: 3000, 12: 1, 13: 3001, 14: 3000, 16: 1}
        self.assertEqual({line: hits.get(line) for line in want}, want)
        self.assertEqual({name: calls for name, calls in counts[0][1] if name == "cl"},
                         {"cl": 3000})
        for p in profiles:
            lines = {l["line"]: l["self_ms"] for l in p["lines"]}
            # The slow branch's time stays on its line, the work after the
            # return on the caller's; the callee's other lines run for next
            # to nothing. The slow lines take some 100 ms each, so that a
            # run put off the processor for a few time slices on one of the
            # quick lines (a loaded machine) does not reach them: time that
            # moved to another line would move as a whole.
            rest = sum(lines.get(line, 0.0) for line in (3, 5, 6, 7, 8, 9, 10))
            self.assertGreater(lines[4], 2 * rest, lines)
            self.assertGreater(lines[14], 2 * rest, lines)

    def test_many_call_sites_in_one_loop_keep_every_call(self):
        # Eighty call statements in a loop body, more sites than the profiler
        # keeps records of at once, so that they put each other out every
        # pass: calls without a frame only (the loop counted through them),
        # then those and calls with a local in turn.
        leaves = "    s = add2(s, 1);\n" * 80
        mixed = "".join("    s = add2(s, 1);\n" if k % 2 == 0 else "    s = one(s);\n"
                        for k in range(80))
        source = ("proc (1) = add2(a, b);\n"                      # 1
                  "    retp(a + b);\n"                            # 2
                  "endp;\n"                                       # 3
                  "proc (1) = one(a);\n"                          # 4
                  "    local b;\n"                                # 5
                  "    b = a + 1;\n"                              # 6
                  "    retp(b);\n"                                # 7
                  "endp;\n"                                       # 8
                  "s = 0;\n"                                      # 9
                  "t0 = hsec; do until hsec >= t0 + 12; endo;\n"  # 10
                  "for i (1, 500, 1);\n"                          # 11
                  + leaves +                                      # 12-91
                  "endfor;\n"                                     # 92
                  "for i (1, 500, 1);\n"                          # 93
                  + mixed +                                       # 94-173
                  "endfor;\n"                                     # 174
                  "print s;\n")                                   # 175
        profiles, counts = self.long_session_counts(source, r"\b80000\.0+")
        hits = {line: calls for _, line, calls in counts[0][0]}
        want = {2: 60000, 6: 20000, 7: 20000, 9: 1, 11: 501, 93: 501, 175: 1}
        want.update({line: 500 for line in range(12, 92)})
        want.update({line: 500 for line in range(94, 174)})
        self.assertEqual({line: hits.get(line) for line in want}, want)
        self.assertEqual({name: calls for name, calls in counts[0][1]},
                         {"add2": 60000, "one": 20000})
        edges = {(caller, callee): calls for caller, callee, calls in counts[0][2]}
        self.assertEqual(edges, {("None", "add2"): 60000, ("None", "one"): 20000})

    # Procedures that begin with compares of their parameters, whose ways
    # lead to returns of a parameter (torvik answers such a call from the
    # compares, without a frame; the profile counts what the callee's run
    # passes) or to the body: Takeuchi's function,
    # whose outer call takes its arguments from calls; w, three tests with
    # two ways to its last return (n <= 0, or n > 0 with a >= b and n <= 2)
    # and one to its first; down, whose body fails at its first pass with
    # n > 5. {main} stands for the program's last lines, {wait} for the
    # wait's hundredths on line 10.
    GUARDED_PROGRAM = (
        "proc (1) = tak(x, y, z);\n"                                                  # 1
        "    if y < x;\n"                                                             # 2
        "        retp(tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y)));\n"  # 3
        "    endif;\n"                                                                # 4
        "    retp(z);\n"                                                              # 5
        "endp;\n"                                                                     # 6
        "s = 0;\n"                                                                    # 7
        "u = 0;\n"                                                                    # 8
        "v = ones(5, 1);\n"                                                           # 9
        "t0 = hsec; do until hsec >= t0 + {wait}; endo;\n"                            # 10
        "proc (1) = w(a, b, n);\n"                                                    # 11
        "    if n > 0;\n"                                                             # 12
        "        if a < b;\n"                                                         # 13
        "            retp(b);\n"                                                      # 14
        "        endif;\n"                                                            # 15
        "        if n > 2;\n"                                                         # 16
        "            retp(w(b, a, n - 1) + w(a - 1, b, n - 3));\n"                    # 17
        "        endif;\n"                                                            # 18
        "    endif;\n"                                                                # 19
        "    retp(a);\n"                                                              # 20
        "endp;\n"                                                                     # 21
        "proc (1) = down(a, n);\n"                                                    # 22
        "    if n < 1;\n"                                                             # 23
        "        retp(a);\n"                                                          # 24
        "    endif;\n"                                                                # 25
        "    retp(down(a, n - 1) + down(a + 1, n - 2) + v[n]);\n"                     # 26
        "endp;\n"                                                                     # 27
        "{main}")                                                                      # 28

    @staticmethod
    def guarded_twins():
        """What the guarded program's procedures do, run here: their
        statement lines' hits, calls and deepest nesting."""
        hits, calls, deepest = {}, {}, {}

        def hit(*lines):
            for line in lines:
                hits[line] = hits.get(line, 0) + 1

        def counted(name, depth):
            calls[name] = calls.get(name, 0) + 1
            deepest[name] = max(deepest.get(name, 0), depth)

        def tak(x, y, z, depth=1):
            counted("tak", depth)
            hit(2)
            if y < x:
                hit(3)
                return tak(tak(x - 1, y, z, depth + 1), tak(y - 1, z, x, depth + 1),
                           tak(z - 1, x, y, depth + 1), depth + 1)
            hit(5)
            return z

        def w(a, b, n, depth=1):
            counted("w", depth)
            hit(12)
            if n > 0:
                hit(13)
                if a < b:
                    hit(14)
                    return b
                hit(16)
                if n > 2:
                    hit(17)
                    return w(b, a, n - 1, depth + 1) + w(a - 1, b, n - 3, depth + 1)
            hit(20)
            return a

        def down(a, n, depth=1):
            counted("down", depth)
            hit(23)
            if n < 1:
                hit(24)
                return a
            hit(26)
            x = down(a, n - 1, depth + 1)
            y = down(a + 1, n - 2, depth + 1)
            if n > 5:
                raise IndexError(n)
            return x + y + 1

        return tak, w, down, hits, calls, deepest

    def test_calls_answered_by_their_compares_count_the_lines_of_their_ways(self):
        main = ("for r (1, 20, 1);\n"              # 28
                "    s = s + tak(8, 4, 2);\n"      # 29
                "    u = u + w(r, 5, 7);\n"        # 30
                "endfor;\n"                        # 31
                "print s u;\n")                    # 32
        tak, w, _, hits, calls, deepest = self.guarded_twins()
        s = sum(tak(8, 4, 2) for _ in range(20))
        u = sum(w(r, 5, 7) for r in range(1, 21))
        want = dict(hits)
        want.update({28: 21, 29: 20, 30: 20})
        output = r"\b%d\.0+ +%d\.0+" % (s, u)
        for wait in (0, 12):
            with self.subTest(wait=wait):
                source = self.GUARDED_PROGRAM.replace("{wait}", str(wait)).replace("{main}", main)
                profiles, counts = self.long_session_counts(source, output)
                got = {line: n for _, line, n in counts[0][0]}
                self.assertEqual({line: got.get(line) for line in want}, want)
                procs = dict(counts[0][1])
                self.assertEqual({name: procs.get(name) for name in ("tak", "w")},
                                 {"tak": calls["tak"], "w": calls["w"]})
                edges = {(caller, callee): n for caller, callee, n in counts[0][2]}
                self.assertEqual({key: edges.get(key) for key in (
                    ("None", "tak"), ("tak", "tak"), ("None", "w"), ("w", "w"))},
                    {("None", "tak"): 20, ("tak", "tak"): calls["tak"] - 20,
                     ("None", "w"): 20, ("w", "w"): calls["w"] - 20})
                for p in profiles:
                    procs = {q["name"]: q for q in p["procedures"]}
                    self.assertEqual({name: procs[name]["max_depth"] for name in ("tak", "w")},
                                     {"tak": deepest["tak"], "w": deepest["w"]})

    def test_a_call_answered_by_its_compares_then_an_error_in_the_body(self):
        main = "s = down(0, 7);\nprint s;\n"
        _, _, down, hits, calls, deepest = self.guarded_twins()
        with self.assertRaises(IndexError):
            down(0, 7)
        for wait in (0, 12):
            with self.subTest(wait=wait):
                source = self.GUARDED_PROGRAM.replace("{wait}", str(wait)).replace("{main}", main)
                profiles, counts = self.long_session_counts(source, None)
                got = {line: n for _, line, n in counts[0][0]}
                self.assertEqual({line: got.get(line) for line in (23, 24, 26)},
                                 {line: hits[line] for line in (23, 24, 26)})
                self.assertEqual(dict(counts[0][1]).get("down"), calls["down"])
                for p in profiles:
                    procs = {q["name"]: q for q in p["procedures"]}
                    self.assertEqual(procs["down"]["max_depth"], deepest["down"])

    def test_next_free_number_is_taken(self):
        for n in (1, 3):
            open(self.path("orvikprof_%04d.oco" % n), "w").close()
        r = run_profrun(self.dir, "-b", "profile_calls.ov")
        self.assertIn("Collector data file: orvikprof_0002.oco\n", r.stdout)
        self.assertTrue(os.path.exists(self.path("orvikprof_0002.json")))
        self.assertEqual(os.path.getsize(self.path("orvikprof_0003.oco")), 0)

    def test_names_planted_in_the_working_folder_are_passed_by(self):
        """A dangling link, a FIFO, a directory and (as root) another user's
        file under the first collector names: none is written through,
        waited on or taken over; the first name that is free is made."""
        os.symlink(self.path("victim.oco"), self.path("orvikprof_0001.oco"))
        os.mkfifo(self.path("orvikprof_0002.oco"))
        os.mkdir(self.path("orvikprof_0003.oco"))
        first_free = 4
        if os.geteuid() == 0:
            stranger = self.path("orvikprof_0004.oco")
            with open(stranger, "w") as f:
                f.write("theirs\n")
            os.chown(stranger, 65534, 65534)
            # A JSON companion that is not the user's plain file passes its
            # number by too.
            os.symlink(self.path("victim.json"), self.path("orvikprof_0005.json"))
            first_free = 6
        r = subprocess.run([PROFRUN, "-b", "profile_calls.ov"], cwd=self.dir,
                           capture_output=True, text=True, timeout=20,
                           stdin=subprocess.DEVNULL)
        self.assertEqual(r.returncode, 0, r.stderr)
        name = "orvikprof_%04d" % first_free
        self.assertIn("Collector data file: %s.oco\n" % name, r.stdout)
        self.assertGreater(os.path.getsize(self.path(name + ".oco")), 0)
        self.assertTrue(os.path.exists(self.path(name + ".json")))
        self.assertFalse(os.path.lexists(self.path("victim.oco")))
        self.assertFalse(os.path.lexists(self.path("victim.json")))
        self.assertTrue(os.path.islink(self.path("orvikprof_0001.oco")))
        self.assertTrue(os.path.exists(self.path("orvikprof_0002.oco")))
        if os.geteuid() == 0:
            with open(self.path("orvikprof_0004.oco")) as f:
                self.assertEqual(f.read(), "theirs\n")
            self.assertFalse(os.path.lexists(self.path("orvikprof_0005.oco")))

    def test_a_collector_file_past_the_size_limit_is_said(self):
        """Under `ulimit -f` the run ends by itself, not by SIGXFSZ, and the
        collector file that could not be written whole is named."""
        with open(self.path("many.ov"), "w") as f:
            f.write("proc f(x); retp(x+1); endp;\ns = 0; i = 0;\n"
                    "do while i < 20000; s = f(s); i = i + 1; endo;\nprint s;\n")
        limit = 16384

        def limited():
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.RLIM_INFINITY))

        r = subprocess.run([PROFRUN, "-nj", "-b", "many.ov"], cwd=self.dir, capture_output=True,
                           text=True, timeout=60, stdin=subprocess.DEVNULL, preexec_fn=limited)
        self.assertGreaterEqual(r.returncode, 0, r.stderr)
        self.assertIn("20000.000", r.stdout)
        self.assertIn("Cannot write the collector data file orvikprof_0001.oco", r.stderr)

    def test_a_folder_where_no_collector_file_can_be_made_is_said(self):
        """A folder without write permission (for root, a read-only file
        system that the test mounts): the run fails with the profiler's
        error, and nothing is made."""
        folder = self.path("closed")
        os.mkdir(folder)
        shutil.copy(self.path("profile_calls.ov"), folder)
        mounted = False
        if os.geteuid() == 0:
            mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", folder],
                                     capture_output=True).returncode == 0
            if not mounted:
                self.skipTest("root writes into any folder, and none can be mounted here")
            shutil.copy(self.path("profile_calls.ov"), folder)
            subprocess.run(["mount", "-o", "remount,ro", folder], check=True)
        else:
            os.chmod(folder, 0o555)
        try:
            r = run_profrun(folder, "-b", "profile_calls.ov")
            made = [n for n in os.listdir(folder) if n.startswith("orvikprof_")]
        finally:
            if mounted:
                subprocess.run(["umount", folder], capture_output=True)
            else:
                os.chmod(folder, 0o755)
        self.assertIn("Can't create profiler data file", r.stdout + r.stderr)
        self.assertEqual(made, [])

    def test_json_only_mode_creates_no_collector_file(self):
        r = run_profrun(self.dir, "-profile-json", "out.json", "-b", "profile_calls.ov")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("\nProfile output: out.json (JSON only, .oco suppressed)\n\n", r.stdout)
        self.assertFalse([n for n in os.listdir(self.dir) if n.endswith(".oco")])
        with open(self.path("out.json")) as f:
            text = f.read()
        self.assertEqual(mask_json(text, self.dir), golden("profile_calls.json"))
        json.loads(text)
        # Each run replaces the profile of the one before.
        r = run_profrun(self.dir, "-profile-json", "out.json", "-b", "recursion.ov")
        with open(self.path("out.json")) as f:
            names = [p["name"] for p in json.load(f)["procedures"]]
        self.assertIn("fact", names)
        self.assertNotIn("twice", names)

    def test_empty_json_path_keeps_file_mode(self):
        r = run_profrun(self.dir, "-profile-json", "", "-b", "profile_calls.ov")
        self.assertIn("Collector data file: orvikprof_0001.oco\n", r.stdout)
        self.assertTrue(os.path.exists(self.path("orvikprof_0001.json")))

    def test_json_profile_is_never_written_through_a_link(self):
        victim = self.path("victim.txt")
        with open(victim, "w") as f:
            f.write("keep\n")
        os.symlink(victim, self.path("link.json"))
        r = run_profrun(self.dir, "-profile-json", "link.json", "-b", "profile_calls.ov")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(victim) as f:
            self.assertEqual(f.read(), "keep\n")
        self.assertTrue(os.path.islink(self.path("link.json")))
        # Nor into anything but a regular file: a directory stays as it is.
        os.mkdir(self.path("dir.json"))
        r = run_profrun(self.dir, "-profile-json", "dir.json", "-b", "profile_calls.ov")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(os.path.isdir(self.path("dir.json")))

    def test_a_program_that_changes_its_folder_leaves_its_profile_where_it_started(self):
        # The collector file and its JSON companion stay side by side, and
        # a relative -profile-json names a file of the folder profrun was
        # started in; neither touches a profile of the folder changed to.
        os.mkdir(self.path("sub"))
        with open(self.path("sub/orvikprof_0001.json"), "w") as f:
            f.write("kept\n")
        with open(self.path("moves.ov"), "w") as f:
            f.write('proc (1) = one();\n    retp(1);\nendp;\nprint one();\n'
                    'call changedir("sub");\nprint one();\n')
        for args, name in ((("-profile-json", "moved.json"), "moved.json"),
                           ((), "orvikprof_0001.json")):
            self.clear_profiles()
            r = run_profrun(self.dir, *args, "-b", "moves.ov")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("Writing profile data to: %s\n" % name, r.stdout)
            with open(self.path(name)) as f:
                procs = {p["name"]: p["calls"] for p in json.load(f)["procedures"]}
                self.assertEqual(procs["one"], 2)
            self.assertEqual(sorted(os.listdir(self.path("sub"))), ["orvikprof_0001.json"])
            with open(self.path("sub/orvikprof_0001.json")) as f:
                self.assertEqual(f.read(), "kept\n")

    def test_file_names_with_control_characters_make_a_profile_that_parses(self):
        # Such names come back as they are from the JSON; each of the three
        # runs, in both modes, leaves a profile that parses.
        for folder in ("a\x01b", "tab\there", "esc\x1b[1m\x7f"):
            os.mkdir(self.path(folder))
            prog = os.path.join(self.dir, folder, "p.ov")
            with open(prog, "w") as f:
                f.write("proc (1) = one();\n    retp(1);\nendp;\nprint one();\n")
            for args in (("-profile-json", "named.json"), ()):
                self.clear_profiles()
                r = run_profrun(self.dir, *args, "-b", prog)
                self.assertEqual(r.returncode, 0, r.stderr)
                out = "named.json" if args else "orvikprof_0001.json"
                with open(self.path(out), "rb") as f:
                    profile = json.loads(f.read().decode("utf-8"))
                self.assertIn(prog, profile["files"].values())
                self.assertEqual([p["name"] for p in profile["procedures"]], ["one"])

    # Names whose bytes are not all UTF-8: a lone byte, a truncated
    # sequence, an overlong form, a surrogate, a code point above U+10FFFF,
    # beside valid two-, three- and four-byte characters.
    ODD_NAMES = [b"\xff", b"a\xffb", b"\xe2\x82", b"\xe2\x82z", b"\xc0\xaf", b"\xed\xa0\x80",
                 b"\xf4\x90\x80\x80", b"\xf0\x9f\x98", b"\x80\x80", b"\xc3\xa9t\xc3",
                 b"\xe2\x82\xac", b"\xf0\x9f\x98\x80", b"\xef\xbf\xbd", b"\xf4\x8f\xbf\xbf"]

    def test_file_names_that_are_not_utf8_make_a_profile_that_parses(self):
        # Each name reads back as a strict UTF-8 reader with replacement
        # reads its bytes (a well-formed sequence kept, each longest broken
        # beginning one U+FFFD); the names of the table and seeded ones of
        # random bytes are included from one program, in both modes.
        rng = random.Random(int(os.environ.get("ORVIK_SWEEP_SEED", "431")))
        alphabet = list(b"abcxyz019_") + list(range(0x80, 0x100))
        names = list(self.ODD_NAMES)
        for _ in range(60):
            names.append(bytes(rng.choice(alphabet) for _ in range(rng.randint(1, 6))))
        names = list(dict.fromkeys(n + b".inc" for n in names))
        program = b""
        for i, name in enumerate(names):
            with open(os.path.join(os.fsencode(self.dir), name), "wb") as f:
                f.write(b"x%d = %d;\n" % (i, i))
            program += b"#include " + name + b"\n"
        with open(self.path("odd.ov"), "wb") as f:
            f.write(program + b'print "done";\n')
        want = {os.path.join(self.dir, n.decode("utf-8", "replace")) for n in names}
        for args in (("-profile-json", "odd.json"), ()):
            self.clear_profiles()
            r = run_profrun(self.dir, *args, "-b", "odd.ov")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("done", r.stdout)
            out = "odd.json" if args else "orvikprof_0001.json"
            with open(self.path(out), "rb") as f:
                profile = json.loads(f.read().decode("utf-8"))
            got = {v for v in profile["files"].values() if v.endswith(".inc")}
            self.assertEqual(got, want)

    def json_profile(self, source):
        """The JSON profile of a JSON-only run of source, and the run."""
        with open(self.path("prog.ov"), "w") as f:
            f.write(source)
        r = run_profrun(self.dir, "-profile-json", "prog.json", "-b", "prog.ov")
        with open(self.path("prog.json")) as f:
            return json.load(f), r

    def test_line_times_split_the_run_between_the_lines(self):
        # The loop's head and body markers follow each other with nothing
        # between them, and so do the procedure's entry and its first
        # marker: the times still add up to no more than the run.
        profile, r = self.json_profile(
            "proc (1) = twice(a);\n    retp(a + a);\nendp;\ns = 0;\n"
            "for i (1, 2000, 1);\n    s = s + twice(i);\nendfor;\nprint s;\n")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("4002000", r.stdout)
        lines = profile["lines"]
        hits = {l["line"]: l["calls"] for l in lines}
        self.assertEqual(hits[2], 2000)
        self.assertEqual(hits[6], 2000)  # once a pass, not again after the call's return
        # Each line's time is the time to the next marker: their sum lies
        # within the session (each rounded to 0.001 ms).
        total = sum(l["self_ms"] for l in lines)
        self.assertLessEqual(total, profile["session"]["duration_ms"] + 0.001 * len(lines))
        self.assertGreater(total, 0)
        procs = {p["name"]: p for p in profile["procedures"]}
        self.assertEqual(procs["twice"]["calls"], 2000)
        self.assertLessEqual(procs["twice"]["self_ms"], procs["twice"]["cumulative_ms"])
        edge = next(e for e in profile["edges"] if e["callee"] == "twice")
        self.assertIsNone(edge["caller"])
        self.assertEqual(edge["calls"], 2000)
        self.assertEqual(edge["cumulative_ms"], procs["twice"]["cumulative_ms"])
        self.assertLess(profile["session"]["profiler_overhead_ms"],
                        profile["session"]["duration_ms"])

    def test_nested_calls_charge_their_callees(self):
        profile, r = self.json_profile(
            "proc (1) = inner(x);\n    retp(sqrt(x));\nendp;\n"
            "proc (1) = outer(x);\n    retp(inner(x) + inner(x + 1));\nendp;\n"
            "s = 0;\nfor i (1, 500, 1);\n    s = s + outer(i);\nendfor;\nprint s > 0;\n")
        self.assertEqual(r.returncode, 0, r.stderr)
        procs = {p["name"]: p for p in profile["procedures"]}
        self.assertEqual(procs["outer"]["calls"], 500)
        self.assertEqual(procs["inner"]["calls"], 1000)
        self.assertEqual(procs["sqrt"]["calls"], 1000)
        self.assertEqual(procs["outer"]["max_depth"], 1)
        edges = {(e["caller"], e["callee"]): e for e in profile["edges"]}
        self.assertEqual(edges[(None, "outer")]["calls"], 500)
        self.assertEqual(edges[("outer", "inner")]["calls"], 1000)
        self.assertEqual(edges[("inner", "sqrt")]["calls"], 1000)
        # outer's self time leaves out the calls of inner; inner's leaves
        # out sqrt (the JSON rounds each figure to 0.001 ms). What a callee's
        # hooks spend before its entry's clock reading and after its return's
        # falls to the caller's self time: at most the session's measured
        # overhead (a few microseconds, more on a loaded machine).
        outer, inner = procs["outer"], procs["inner"]
        slack = 0.002 + profile["session"]["profiler_overhead_ms"]
        self.assertLessEqual(outer["self_ms"],
                             outer["cumulative_ms"] - inner["cumulative_ms"] + slack)
        self.assertLessEqual(inner["self_ms"],
                             inner["cumulative_ms"] - procs["sqrt"]["cumulative_ms"] + slack)

    def test_an_error_inside_a_profiled_call(self):
        profile, r = self.json_profile(
            "proc (1) = bad(x);\n    retp({1 2} * {3 4});\nendp;\n"
            "a = 1;\ny = bad(a);\nprint \"not reached\";\n")
        self.assertIn("Program execute failed", r.stdout)
        self.assertNotIn("not reached", r.stdout)
        self.assertIn("bad", r.stdout + r.stderr)
        procs = {p["name"]: p for p in profile["procedures"]}
        self.assertEqual(procs["bad"]["calls"], 1)
        # The call never returned: its open frame is charged nothing.
        self.assertEqual(procs["bad"]["cumulative_ms"], 0)
        self.assertEqual(procs["bad"]["max_depth"], 1)
        hits = {l["line"]: l["calls"] for l in profile["lines"]}
        self.assertEqual(hits.get(2), 1)
        self.assertNotIn(6, hits)

    def test_threadfor_tasks_are_profiled_on_their_threads(self):
        profile, r = self.json_profile(
            "proc (1) = sq(x);\n    retp(x * x);\nendp;\nr = zeros(1, 8);\n"
            "threadfor i(1, 8, 1);\n    r[i] = sq(i);\nthreadendfor;\nprint sumc(r');\n")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("204", r.stdout)
        procs = {p["name"]: p for p in profile["procedures"]}
        self.assertEqual(procs["sq"]["calls"], 8)
        hits = {l["line"]: l["calls"] for l in profile["lines"]}
        self.assertEqual(hits[2], 8)
        self.assertGreaterEqual(hits[6], 8)
        threads = profile["session"]["num_threads"]
        self.assertGreaterEqual(threads, 1)
        self.assertLessEqual(threads, 64)
        # Each task's calls start at the outermost level of its thread.
        edges = {(e["caller"], e["callee"]): e["calls"] for e in profile["edges"]}
        self.assertEqual(edges[(None, "sq")], 8)

    def test_threadfor_tasks_count_their_accumulation_loops(self):
        # Each task runs a loop of one accumulation of a local, 1000 * i
        # passes, on its own thread: the same counts in all four runs.
        # The sum of n (n + 1) / 2 for n = 1000, 2000, ..., 8000.
        _, counts, hits = self.agreeing_counts(
            "proc (1) = tri(n);\n    local a, m;\n    a = 0;\n    for m (1, n, 1);\n"
            "        a = a + m;\n    endfor;\n    retp(a);\nendp;\nr = zeros(1, 8);\n"
            "threadfor i(1, 8, 1);\n    r[i] = tri(1000 * i);\nthreadendfor;\n"
            "print sumc(r');\n", r"1\.0201800e\+08")
        self.assertEqual({line: hits.get(line) for line in (3, 4, 5, 6, 7)},
                         {3: 8, 4: 36008, 5: 36000, 6: 36000, 7: 8})
        self.assertEqual(dict(counts[1])["tri"], 8)
        edges = {(caller, callee): calls for caller, callee, calls in counts[2]}
        self.assertEqual(edges[("tri", "vfor")], 36000)

    # Busy waits of a known length by the wall clock in hundredths (no sleep),
    # 30 and 10 of them, split between two procedures.
    BUSY_PROGRAM = (
        "proc (0) = busy(cs);\n    local t0;\n    t0 = hsec;\n"
        "    do while hsec - t0 < cs;\n    endo;\nendp;\n"
        "proc (0) = long_part();\n    busy(30);\nendp;\n"
        "proc (0) = short_part();\n    busy(10);\nendp;\n"
        "long_part();\nshort_part();\nprint \"done\";\n")

    def assert_busy_time(self, ms, cs):
        # hsec counts whole hundredths, so a wait of cs of them lasts from
        # cs - 1 to cs hundredths; a loaded machine may add time slices.
        self.assertGreaterEqual(ms, (cs - 1) * 10 - 1)
        self.assertLessEqual(ms, cs * 10 + 150)

    def test_times_follow_a_known_busy_wait_split_between_two_procedures(self):
        profile, r = self.json_profile(self.BUSY_PROGRAM)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("done", r.stdout)
        procs = {p["name"]: p for p in profile["procedures"]}
        self.assert_busy_time(procs["long_part"]["cumulative_ms"], 30)
        self.assert_busy_time(procs["short_part"]["cumulative_ms"], 10)
        self.assertEqual(procs["busy"]["calls"], 2)
        self.assert_busy_time(procs["busy"]["cumulative_ms"], 40)
        # Each part waits inside busy: its own time is the call's and return's.
        for part in ("long_part", "short_part"):
            self.assertLess(procs[part]["self_ms"], 15)
        # The wait is the loop's two lines (its hsec calls included); the
        # lines' times add up to the session's.
        lines = {l["line"]: l for l in profile["lines"]}
        self.assert_busy_time(lines[4]["self_ms"] + lines[5]["self_ms"], 40)
        self.assertLess(procs["hsec"]["cumulative_ms"], lines[4]["self_ms"])
        total = sum(l["self_ms"] for l in profile["lines"])
        self.assertLessEqual(total, profile["session"]["duration_ms"] + 0.001 * len(lines))
        # What no line holds (the start and the end of the run) is a few
        # milliseconds, more when other work on the machine takes slices.
        duration = profile["session"]["duration_ms"]
        self.assertGreaterEqual(total, duration - max(duration * 0.05, 40))
        # The collector file's records time the same calls, in microseconds.
        with open(self.path("busy.ov"), "w") as f:
            f.write(self.BUSY_PROGRAM)
        r = run_profrun(self.dir, "-b", "busy.ov")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(self.path("orvikprof_0001.oco")) as f:
            records = f.read().splitlines()
        at = {}
        for record in records:
            fields = record.split()
            if fields[0] in "+-" and fields[1].endswith("_part"):
                at[fields[0] + fields[1]] = int(fields[-1])
        self.assert_busy_time((at["-long_part"] - at["+long_part"]) / 1000, 30)
        self.assert_busy_time((at["-short_part"] - at["+short_part"]) / 1000, 10)

    def test_a_failed_run_still_ends_its_records(self):
        with open(self.path("fails.ov"), "w") as f:
            f.write("proc (1) = bad(x);\n    retp({1 2} * {3 4});\nendp;\ny = bad(1);\n")
        r = run_profrun(self.dir, "-b", "fails.ov")
        self.assertIn("bad", r.stdout + r.stderr)
        with open(self.path("orvikprof_0001.oco")) as f:
            lines = f.read().splitlines()
        self.assertTrue(lines[-1].startswith("- (main)  "), lines)
        self.assertIn("+ bad", "\n".join(lines))
        with open(self.path("orvikprof_0001.json")) as f:
            json.load(f)

    def test_a_nested_run_repeats_the_file_table(self):
        with open(self.path("outer.ov"), "w") as f:
            f.write("a = 1;\nrun -r inner.ov;\nb = 2;\n")
        with open(self.path("inner.ov"), "w") as f:
            f.write("c = 3;\n")
        r = run_profrun(self.dir, "-b", "outer.ov")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(self.path("orvikprof_0001.oco")) as f:
            lines = f.read().splitlines()
        tables = [i for i, l in enumerate(lines) if l.startswith("! file ")]
        inner = [l for l in lines if l.startswith("! file ") and l.endswith("/inner.ov")]
        outer = [l for l in lines if l.startswith("! file ") and l.endswith("/outer.ov")]
        self.assertEqual(len(outer), 2, lines)  # the first table again
        self.assertEqual(len(inner), 1, lines)
        self.assertEqual(sum(1 for l in lines if "(main)" in l), 2, lines)
        inner_id = inner[0].split(" ")[2]
        first_inner_line = next(i for i, l in enumerate(lines)
                                if l.startswith(". %s " % inner_id))
        self.assertLess(tables[-1], first_inner_line)

    # Calls that pass a matrix, a string or a string array variable, which
    # borrow the variable's data: a recursion that passes its vector on and
    # sums a range of it, a procedure that reads an element of its matrix,
    # a string array and strings, and such calls under the line trace.
    # A recursion that sums the ranges of its vector argument of at most 5
    # elements, lines 1-8 of the programs that use it.
    RSUM_PROC = (
        "proc (1) = rsum(x, lo, hi);\n"                    # 1
        "    local m;\n"                                    # 2
        "    if hi - lo < 4;\n"                             # 3
        "        retp(sumc(x[lo:hi]));\n"                   # 4
        "    endif;\n"                                      # 5
        "    m = floor((lo + hi) / 2);\n"                   # 6
        "    retp(rsum(x, lo, m) + rsum(x, m + 1, hi));\n"  # 7
        "endp;\n")                                          # 8
    BORROWED_PROGRAM = RSUM_PROC + (
        "proc (1) = el(x, i);\n"                            # 9
        "    retp(x[i] * 2);\n"                             # 10
        "endp;\n"                                           # 11
        "proc (1) = count_in(sa, s);\n"                     # 12
        "    local i, n;\n"                                 # 13
        "    n = 0;\n"                                      # 14
        "    for i (1, rows(sa), 1);\n"                     # 15
        "        n = n + (sa[i] $== s);\n"                  # 16
        "    endfor;\n"                                     # 17
        "    retp(n);\n"                                    # 18
        "endp;\n"                                           # 19
        "proc (1) = twice(s);\n"                            # 20
        "    retp(s $+ s);\n"                               # 21
        "endp;\n"                                           # 22
        "x = seqa(1, 1, 40);\n"                             # 23
        "s = 0;\n"                                          # 24
        "for r (1, 5, 1);\n"                                # 25
        "    s = s + rsum(x, 1, 40);\n"                     # 26
        "endfor;\n"                                         # 27
        "e = 0;\n"                                          # 28
        "for i (1, 40, 1);\n"                               # 29
        "    e = e + el(x, i);\n"                           # 30
        "endfor;\n"                                         # 31
        "sa = \"ab\" $| \"cd\" $| \"ab\";\n"                # 32
        "a = \"ab\";\n"                                     # 33
        "k = 0;\n"                                          # 34
        "for i (1, 4, 1);\n"                                # 35
        "    k = k + count_in(sa, a) + strlen(twice(a));\n" # 36
        "endfor;\n"                                         # 37
        "trace 10;\n"                                       # 38
        "for i (1, 2, 1);\n"                                # 39
        "    e = e + el(x, i);\n"                           # 40
        "endfor;\n"                                         # 41
        "trace 0;\n"                                        # 42
        "print s e k;\n")                                   # 43

    def test_calls_passing_variables_profile_as_the_words_do(self):
        # The decoded form's profiles and collector records of calls that
        # borrow their arguments are the words' (ORVIK_DECODED=0), and count
        # what the program does: rsum over 40 elements makes 31 calls (a
        # range of 4 or fewer is summed), five times; el 42 calls, two of
        # them traced.
        profiles, counts, hits = self.agreeing_counts(
            self.BORROWED_PROGRAM, r"\b4100\.0+ +1646\.0+ +24\.0+")
        self.agreeing_records()
        # (The loop variables read: i in count_in 3 times a call, in the
        # loops of el 40 and 2 times.)
        self.assertEqual(dict(counts[1]),
                         {"rsum": 155, "el": 42, "count_in": 4, "twice": 4, "sumc": 80,
                          "rows": 4, "strlen": 4, "floor": 75, "seqa": 1, "vfor": 54})
        edges = {(caller, callee): calls for caller, callee, calls in counts[2]}
        for edge, calls in {("None", "rsum"): 5, ("rsum", "rsum"): 150, ("None", "el"): 42,
                            ("None", "count_in"): 4, ("None", "twice"): 4}.items():
            self.assertEqual(edges.get(edge), calls, edge)
        self.assertEqual({line: hits.get(line) for line in (3, 4, 6, 10, 16, 21, 30, 40)},
                         {3: 155, 4: 80, 6: 75, 10: 42, 16: 12, 21: 4, 30: 40, 40: 2})
        # The procedures' depths and times' fields are the same ones too.
        shapes = [sorted((p["name"], sorted(k for k in p)) for p in q["procedures"])
                  for q in profiles]
        for shape in shapes[1:]:
            self.assertEqual(shape, shapes[0])

    def test_a_failed_call_given_a_matrix_profiles_as_the_words_do(self):
        # An index past the matrix's end in the callee on the fifth call: the
        # run stops there, and the failed run's profile is the words'.
        _, counts, hits = self.agreeing_counts(
            "proc (1) = el(x, i);\n"     # 1
            "    retp(x[i] * 2);\n"      # 2
            "endp;\n"                    # 3
            "x = seqa(1, 1, 4);\n"       # 4
            "s = 0;\n"                   # 5
            "for i (1, 6, 1);\n"         # 6
            "    s = s + el(x, i);\n"    # 7
            "endfor;\n"                  # 8
            "print \"not reached\";\n")  # 9
        self.agreeing_records()
        self.assertEqual(dict(counts[1])["el"], 5)
        self.assertEqual((hits[2], hits[7]), (5, 5))

    # Range reads of a vector that a recursion passes on: a leaf stores one
    # into a local and sums another, an inner call takes the floor of its
    # midpoint; a loop in a second procedure reads ranges at its loop
    # variable. Passes: the main loop's count, for the runs at two counts.
    @staticmethod
    def range_program(passes):
        return (
            "proc (1) = rsum(x, lo, hi);\n"                                 # 1
            "    local m, piece;\n"                                          # 2
            "    if hi - lo < 4;\n"                                          # 3
            "        piece = x[lo:hi];\n"                                    # 4
            "        retp(sumc(piece) + sumc(x[lo:hi]));\n"                  # 5
            "    endif;\n"                                                   # 6
            "    m = floor((lo + hi) / 2);\n"                                # 7
            "    retp(rsum(x, lo, m) + rsum(x, m + 1, hi));\n"               # 8
            "endp;\n"                                                        # 9
            "proc (1) = pairs(x, n);\n"                                      # 10
            "    local i, t;\n"                                              # 11
            "    t = 0;\n"                                                   # 12
            "    for i (1, n - 1, 2);\n"                                     # 13
            "        t = t + sumc(x[i:i + 1]) * rows(x[i:i + 1]);\n"         # 14
            "    endfor;\n"                                                  # 15
            "    retp(t);\n"                                                 # 16
            "endp;\n"                                                        # 17
            "x = seqa(1, 1, 40);\n"                                          # 18
            "s = 0;\n"                                                       # 19
            "for r (1, %d, 1);\n" % passes +                                 # 20
            "    s = s + rsum(x, 1, 40) + pairs(x, 40);\n"                   # 21
            "endfor;\n"                                                      # 22
            "print s;\n")                                                    # 23

    def leaves(self, source):
        """The decoded runner's leaves of source under profrun by word
        (ORVIK_DECODED_LEAVES), and the run's output."""
        with open(self.path("leaves.ov"), "w") as f:
            f.write(source)
        env = executer_env(None)
        env["ORVIK_DECODED_LEAVES"] = "1"
        r = subprocess.run([PROFRUN, "-profile-json", "only.json", "-b", "leaves.ov"],
                           cwd=self.dir, capture_output=True, text=True, timeout=60,
                           stdin=subprocess.DEVNULL, env=env)
        self.assertEqual(r.returncode, 0, r.stderr)
        report = r.stderr[r.stderr.index("decoded leaves "):].splitlines()
        # (A word's name may hold blanks: the count is the last field.)
        return {w.strip(): int(n) for w, n in (l.rsplit(None, 1) for l in report[1:])}, r.stdout

    def test_range_reads_of_a_borrowed_vector_profile_as_the_words_do_on_the_runner(self):
        # rsum over 40 elements: 31 calls, 16 of them leaves (two sumc each),
        # 15 inner ones (a floor each); pairs: 20 passes, each one sumc and
        # one rows of x[i:i + 1] = {i, i + 1}, and four reads of i. Each
        # pass of the main loop adds 2 * 820 and 2 * (3 + 7 + ... + 79).
        profiles, counts, hits = self.agreeing_counts(self.range_program(3),
                                                      r"\b9840\.0+\b")
        self.agreeing_records()
        self.assertEqual(dict(counts[1]), {"rsum": 93, "pairs": 3, "sumc": 156, "rows": 60,
                                           "floor": 45, "seqa": 1, "vfor": 240})
        edges = {(caller, callee): calls for caller, callee, calls in counts[2]}
        for edge, calls in {("rsum", "sumc"): 96, ("pairs", "sumc"): 60, ("rsum", "floor"): 45,
                            ("pairs", "rows"): 60, ("pairs", "vfor"): 240,
                            ("rsum", "rsum"): 90}.items():
            self.assertEqual(edges.get(edge), calls, edge)
        self.assertEqual({line: hits.get(line) for line in (3, 4, 5, 7, 8, 13, 14)},
                         {3: 93, 4: 48, 5: 48, 7: 45, 8: 45, 13: 63, 14: 60})
        # The whole JSON profile, times aside, is the words' one (the first
        # and the third of four_profiles are the JSON-only runs).
        masked = [mask_json(json.dumps(p, indent=1), self.dir) for p in profiles]
        self.assertEqual(masked[0], masked[2])
        # And the runner runs these words in place: no leave grows with the
        # passes, but the start of pairs' loop, a statement that the words
        # run at each call.
        few, out = self.leaves(self.range_program(3))
        many, out_many = self.leaves(self.range_program(12))
        self.assertRegex(out, r"\b9840\.0+\b")
        self.assertRegex(out_many, r"\b39360\.0+\b")
        self.assertEqual(many.pop("ITERINIT"), 12)
        self.assertEqual(few.pop("ITERINIT"), 3)
        self.assertEqual(many, few)

    def test_an_index_out_of_range_in_a_range_read_of_a_borrowed_vector(self):
        # The third pass's rsum over 1 ... 41 reads x[40:41] of a 40-vector
        # in a leaf five calls deep: the same error, line and traceback as
        # the words', and the failed run's profile is theirs.
        source = self.RSUM_PROC + (
                  "x = seqa(1, 1, 40);\n"                           # 9
                  "s = 0;\n"                                        # 10
                  "for r (1, 3, 1);\n"                              # 11
                  "    s = s + rsum(x, 1, 38 + r);\n"               # 12
                  "endfor;\n"                                       # 13
                  "print \"not reached\";\n")                       # 14
        _, counts, hits = self.agreeing_counts(source)
        self.agreeing_records()
        error = self.words_error()
        self.assertIn("error G0058 : Index out of range\n"
                      "\t%s, line 4\n"
                      "Currently active call:\n"
                      "\t%s, Line 4 in rsum\n"
                      "Traceback:\n" % (self.path("loops.ov"), self.path("loops.ov")),
                      error)
        self.assertEqual(error.count(", Line 7 in rsum\n"), 4)
        self.assertIn(", Line 12 in  <main>\n", error)
        # Two whole passes (over 39 elements 29 calls, 15 of them leaves;
        # over 40, 31 and 16) and the third up to the leaf past the end, its
        # 31st call and 16th leaf.
        self.assertEqual(dict(counts[1])["rsum"], 91)
        self.assertEqual(hits[4], 47)

    def test_a_callee_given_a_matrix_redefined_between_calls_profiles_as_the_words_do(self):
        # A nested run redefines the procedure, with a local of its own,
        # between two of the loop's calls: the calls after it run the new
        # body, in both forms alike.
        with open(self.path("redefined.orv"), "w") as f:
            f.write("proc (1) = g(x, i);\n    local a;\n    a = x[i] * 2;\n    retp(a);\nendp;\n")
        _, counts, _ = self.agreeing_counts(
            "proc (1) = g(x, i);\n"
            "    retp(x[i] + 1);\n"
            "endp;\n"
            "x = seqa(10, 10, 4);\n"
            "s = 0;\n"
            "for i (1, 4, 1);\n"
            "    s = s + g(x, i) * 1000 ^ (i - 1);\n"
            "    if i == 2;\n"
            "        run -r redefined.orv;\n"
            "    endif;\n"
            "endfor;\n"
            "print sprintf(\"%.0f\", s);\n", r"\b80060021011\b")
        self.agreeing_records()
        self.assertEqual(dict(counts[1])["g"], 4)

    def test_no_collector_file_means_the_run_fails(self):
        os.chmod(self.dir, 0o555)
        try:
            if os.access(self.dir, os.W_OK):
                self.skipTest("the directory stays writable (run as root)")
            r = run_profrun(self.dir, "-b", "profile_calls.ov")
            self.assertIn("Can't create profiler data file", r.stdout + r.stderr)
        finally:
            os.chmod(self.dir, 0o755)


class ProfiledStringWords(unittest.TestCase):
    """The profiled runner's own forms of the string words (a string
    constant's push, $== and $/= of two strings or two string variables, and
    strsect(t, p, 1) compared with one character): the same results, errors
    and profiles as the words', and the loops that use them stay on the
    runner."""
    setUp = Profrun.setUp
    tearDown = Profrun.tearDown
    clear_profiles = Profrun.clear_profiles
    path = Profrun.path
    four_profiles = Profrun.four_profiles
    agreeing_records = Profrun.agreeing_records
    agreeing_counts = Profrun.agreeing_counts
    leaves = Profrun.leaves
    profile_counts = staticmethod(Profrun.profile_counts)

    # Each pass: one compare at the loop variable r, five at a global
    # position (two of them hit: t starts "abcab"), five compares of a
    # string variable with a constant and five of two string variables, and
    # a call whose loop compares five characters of its argument (three are
    # not "b").
    @staticmethod
    def scan_program(passes):
        return (
            "proc (1) = count_of(s);\n"                            # 1
            "    local i, n;\n"                                    # 2
            "    n = 0;\n"                                         # 3
            "    i = 0;\n"                                         # 4
            "    do while i < 5;\n"                                # 5
            "        i = i + 1;\n"                                 # 6
            "        if strsect(s, i, 1) $/= \"b\";\n"             # 7
            "            n = n + 1;\n"                             # 8
            "        endif;\n"                                     # 9
            "    endo;\n"                                          # 10
            "    retp(n);\n"                                       # 11
            "endp;\n"                                              # 12
            "t = \"abcababcababcab\";\n"                           # 13
            "word = \"k7\";\n"                                     # 14
            "u = \"abc\";\n"                                       # 15
            "c = 0;\n"                                             # 16
            "e = 0;\n"                                             # 17
            "f = 0;\n"                                             # 18
            "g = 0;\n"                                             # 19
            "for r (1, %d, 1);\n" % passes +                       # 20
            "    if strsect(t, r, 1) $== \"a\";\n"                 # 21
            "        c = c + 100;\n"                               # 22
            "    endif;\n"                                         # 23
            "    j = 0;\n"                                         # 24
            "    do while j < 5;\n"                                # 25
            "        j = j + 1;\n"                                 # 26
            "        if strsect(t, j, 1) $== \"b\";\n"             # 27
            "            c = c + 1;\n"                             # 28
            "        endif;\n"                                     # 29
            "        if word $== \"k7\";\n"                        # 30
            "            e = e + 1;\n"                             # 31
            "        endif;\n"                                     # 32
            "        if word $!= u;\n"                             # 33
            "            f = f + 1;\n"                             # 34
            "        endif;\n"                                     # 35
            "    endo;\n"                                          # 36
            "    g = g + count_of(t);\n"                           # 37
            "endfor;\n"                                            # 38
            "print c e f g;\n")                                    # 39

    def test_string_compares_profile_as_the_words_do_on_the_runner(self):
        # Three passes: the loop variable hits at 1 of "abc", the global
        # position twice a pass; e and f five a pass; count_of 3 a call.
        # strsect: 1 + 5 in the main loop and 5 in count_of each pass.
        profiles, counts, hits = self.agreeing_counts(
            self.scan_program(3), r"\b106\.0+ +15\.0+ +15\.0+ +9\.0+")
        self.agreeing_records()
        self.assertEqual(dict(counts[1]), {"count_of": 3, "strsect": 33, "vfor": 3})
        edges = {(caller, callee): calls for caller, callee, calls in counts[2]}
        for edge, calls in {("None", "strsect"): 18, ("count_of", "strsect"): 15,
                            ("None", "count_of"): 3}.items():
            self.assertEqual(edges.get(edge), calls, edge)
        self.assertEqual({line: hits.get(line) for line in (7, 8, 21, 22, 27, 28, 30, 31, 33)},
                         {7: 15, 8: 9, 21: 3, 22: 1, 27: 15, 28: 6, 30: 15, 31: 15, 33: 15})
        # The whole JSON profile, times aside, is the words' one.
        masked = [mask_json(json.dumps(p, indent=1), self.dir) for p in profiles]
        self.assertEqual(masked[0], masked[2])
        self.assertEqual(masked[1], masked[3])
        # No leave grows with the passes. (Twelve passes: the loop variable
        # hits at 1, 4, 6, 9 and 11 of "abcababcabab".)
        few, out = self.leaves(self.scan_program(3))
        many, out_many = self.leaves(self.scan_program(12))
        self.assertRegex(out, r"\b106\.0+ +15\.0+ +15\.0+ +9\.0+")
        self.assertRegex(out_many, r"\b524\.0+ +60\.0+ +60\.0+ +36\.0+")
        self.assertEqual(many, few)

    # strsect(t, q, 1) against "l" for q before the text, counted from its
    # end (-2.5 rounds away from zero to -3, which names the third byte),
    # 0, inside it, rounded and past it: "hello" gives h l l o "" h h l l l
    # o "", so $== holds at 2, 3, 8, 9 and 10, and $/= and $!= elsewhere.
    # Then an empty text, a string array whose pieces all match (sa at 1),
    # one where only some match (sb at 1: $== and $/= both fail) and where
    # none does (sb at 2).
    CASES_PROGRAM = (
        "t = \"hello\";\n"
        "p = { -10, -2.5, -2, -1, 0, 1, 1.4, 2.5, 3, 3.5, 5, 6 };\n"
        "a = \"\";\n"
        "b = \"\";\n"
        "w = \"\";\n"
        "for k (1, 12, 1);\n"
        "    q = p[k];\n"
        "    if strsect(t, q, 1) $== \"l\";\n"
        "        a = a $+ \"1\";\n"
        "    else;\n"
        "        a = a $+ \"0\";\n"
        "    endif;\n"
        "    if strsect(t, q, 1) $/= \"l\";\n"
        "        b = b $+ \"1\";\n"
        "    else;\n"
        "        b = b $+ \"0\";\n"
        "    endif;\n"
        "    w = w $+ ftos(strsect(t, q, 1) $!= \"l\", \"%*.*lf\", 1, 0);\n"
        "endfor;\n"
        "print a;\n"
        "print b;\n"
        "print w;\n"
        "none = \"\";\n"
        "sa = \"la\" $| \"lb\";\n"
        "sb = \"la\" $| \"xb\";\n"
        "out = \"\";\n"
        "for k (1, 2, 1);\n"
        "    out = out $+ ftos(strsect(none, k, 1) $== \"l\", \"%*.*lf\", 1, 0);\n"
        "    out = out $+ ftos(strsect(none, k, 1) $/= \"l\", \"%*.*lf\", 1, 0);\n"
        "    out = out $+ ftos(strsect(sa, k, 1) $== \"l\", \"%*.*lf\", 1, 0);\n"
        "    out = out $+ ftos(strsect(sb, k, 1) $== \"l\", \"%*.*lf\", 1, 0);\n"
        "    out = out $+ ftos(strsect(sb, k, 1) $/= \"l\", \"%*.*lf\", 1, 0) $+ \"|\";\n"
        "endfor;\n"
        "print out;\n")

    def test_positions_and_operands_that_the_words_take(self):
        profiles, _, _ = self.agreeing_counts(
            self.CASES_PROGRAM,
            r"\n011000011100\n100111100011\n100111100011\n01100\|01001\|\n")
        self.agreeing_records()
        masked = [mask_json(json.dumps(p, indent=1), self.dir) for p in profiles]
        self.assertEqual(masked[0], masked[2])

    def test_a_missing_position_gives_the_words_result(self):
        # (No byte is named by a missing value's rounding: what the words
        # make of it, the runner must make too.)
        profiles, _, _ = self.agreeing_counts(
            "t = \"hello\";\n"
            "q = miss(0, 0);\n"
            "out = \"\";\n"
            "for k (1, 2, 1);\n"
            "    out = out $+ ftos(strsect(t, q, 1) $== \"l\", \"%*.*lf\", 1, 0);\n"
            "    out = out $+ ftos(strsect(t, q, 1) $/= \"l\", \"%*.*lf\", 1, 0);\n"
            "endfor;\n"
            "print out;\n", r"\n[01]{4}\n")
        masked = [mask_json(json.dumps(p, indent=1), self.dir) for p in profiles]
        self.assertEqual(masked[0], masked[2])

    def test_errors_of_the_words_at_their_lines(self):
        # A text that is a 2 x 1 matrix (41) and a position that is one (71),
        # each on the loop's first pass at line 4: the run stops there, with
        # the words' error and profile.
        for text, position, error in (("{ 1, 2 }", "2", "G0041 : Argument must be scalar"),
                                      ("\"hello\"", "{ 1, 2 }", "G0071 : Type mismatch")):
            with self.subTest(error=error):
                source = ("t = %s;\n" % text +                               # 1
                          "q = %s;\n" % position +                           # 2
                          "for k (1, 2, 1);\n"                              # 3
                          "    if strsect(t, q, 1) $== \"l\";\n"            # 4
                          "        print \"not reached\";\n"                # 5
                          "    endif;\n"                                    # 6
                          "endfor;\n"                                       # 7
                          "print \"not reached\";\n")                       # 8
                profiles, _, hits = self.agreeing_counts(source)
                self.agreeing_records()
                self.assertEqual(hits[4], 1)
                masked = [mask_json(json.dumps(p, indent=1), self.dir) for p in profiles]
                self.assertEqual(masked[0], masked[2])
                self.clear_profiles()
                r = subprocess.run([PROFRUN, "-profile-json", "only.json", "-b", "loops.ov"],
                                   cwd=self.dir, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True, timeout=60,
                                   stdin=subprocess.DEVNULL, env=executer_env(None))
                self.assertIn("error %s\n\t%s, line 4\n" % (error, self.path("loops.ov")),
                              r.stdout)


if __name__ == "__main__":
    PROFRUN = os.path.realpath(sys.argv[1])
    SOURCE = os.path.realpath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]], verbosity=2)
