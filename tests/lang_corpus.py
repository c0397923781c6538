"""The language tests of tests/lang as a corpus that other roads run: each
test's program run once more another way (by profrun, under the debugger,
from its compiled file, started by a caller, through the embedding host)
and held to the test's own expected files. A road's driver (in
tests/shapes or tests/sweep) imports this module without leaving compiled
files beside it:

    sys.dont_write_bytecode = True
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    from lang_corpus import ...

and does four things with it.

1. List the tests: as CTest knows them in a build tree, each with its
   runner and the environment CTest gives it, keeping those of the road's
   runners that no pattern of its table leaves out,
       chosen, excluded = choose(ctest_tests(CTEST, BUILD), RUNNERS, EXCLUDED, only)
   or as they stand in the source tree, folder by folder, by file name,
       tests = tree_tests(LANG_DIR)
   (such a road reads its command line by tree_parser(__doc__, SEED), to
   which it adds its own options). Each test is a LangTest: name
   ("area.name"), ctest_name ("lang.area.name"), prog (the .ov file), base
   (prog without ".ov"), folder, runner (its CTest runner's file name, ""
   from the tree), command and props (CTest's, else empty). A table is a
   list of (pattern, reason), each pattern a regular expression searched
   in the name (start it with ^); STUB_BOUND and OWN_RUNNER are the tables
   the roads share.
2. Draw the sample the sanitizer trees run (tests/CMakeLists.txt's
   orvik_corpus_road sets ORVIK_CORPUS_SAMPLE and ORVIK_CORPUS_AREAS there):
       tests = sample(tests, *sample_settings(ROAD_SEED))
   every test of the areas and that many others drawn by the seed
   (ORVIK_SWEEP_SEED, else the road's own) in the order given; a count of
   0 keeps them all (tree_sample(tests, args) does it by a tree road's
   arguments).
3. Run each test its own way: a function of one LangTest that returns the
   list of its differences ([] when it held, None when it cannot run on
   this machine). What the runs share is a Corpus(WORKDIR): a scratch
   folder per test (corpus.scratch(name), corpus.done(name) once it held),
   the comma-decimal locale, the runners' fixtures and environments
   (corpus.setup(test, scratch, decoded) for a CTest-listed test,
   corpus.tree_environment(name, folder, decoded) for one of the tree),
   db_fixture() and db_check(); run_program() runs a program, expected()
   reads NAME.out, NAME.rc and NAME.err, stderr_lines() cleans the error
   output as the runners do and compare() holds one run to the expected
   files.
4. Run them all and report:
       results = run_all(tests, run, jobs)
       return report(results, excluded, "run by ROAD")
   prints each test's differences and the counts and gives the exit
   status (1 when any test differs).

A road over CTest's listing, `DRIVER PROGRAM CTEST BUILD_DIR WORKDIR
[NAME-REGEX]`, does all four in
       sys.exit(ctest_road(__doc__, RUNNERS, EXCLUDED, run, "run by ROAD"))
where run(corpus, program, test, scratch, env, cwd, stdin) ends with
       return finish(corpus, test, cwd, err, want, diffs)
(the database check, the errors shown beside a difference, the scratch
folder removed when the test held), as tests/shapes/profrun_corpus.py and
tests/shapes/debugger_corpus.py do.
"""

import argparse
import collections
import concurrent.futures
import difflib
import json
import os
import random
import re
import shutil
import subprocess
import sys
import threading


class LangTest:
    def __init__(self, name, prog, runner="", command=None, props=None):
        self.name, self.prog, self.runner = name, prog, runner
        self.command = command or []
        self.props = props or {}

    @property
    def ctest_name(self):
        return "lang." + self.name

    @property
    def base(self):
        return self.prog[:-3]

    @property
    def folder(self):
        return os.path.dirname(self.prog)

    def __repr__(self):
        return "LangTest(%s)" % self.name


def ctest_tests(ctest, build):
    """The language tests CTest lists in the build tree, in its order."""
    out = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                         capture_output=True, text=True, check=True).stdout
    tests = []
    for test in json.loads(out)["tests"]:
        name, command = test["name"], test.get("command")
        if not name.startswith("lang.") or not command:
            continue
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        tests.append(LangTest(name[len("lang."):], command[2] if len(command) > 2 else "",
                              os.path.basename(command[0]), list(command), props))
    return tests


def tree_tests(lang_dir):
    """The programs with expected output under lang_dir, folder by folder,
    each folder's by file name."""
    tests = []
    for root, _, files in os.walk(lang_dir):
        for f in sorted(files):
            if f.endswith(".ov") and os.path.exists(os.path.join(root, f[:-3] + ".out")):
                prog = os.path.join(root, f)
                tests.append(LangTest(os.path.relpath(prog, lang_dir)[:-3].replace("/", "."), prog))
    return tests


def reason_of(name, *tables):
    """The reason of the first pattern of the tables found in the name."""
    for table in tables:
        for pattern, reason in table:
            if re.search(pattern, name):
                return reason
    return None


def choose(tests, runners, table, only=None):
    """(the tests of the runners that no pattern leaves out and only finds,
    {reason: names} of those left out)."""
    chosen, excluded = [], {}
    for t in tests:
        if only and not only.search(t.name):
            continue
        if t.runner not in runners:
            excluded.setdefault("runner " + t.runner, []).append(t.name)
            continue
        reason = reason_of(t.name, table)
        if reason:
            excluded.setdefault(reason, []).append(t.name)
            continue
        chosen.append(t)
    return chosen, excluded


def sample_settings(road_seed):
    """(count, seed, areas) of the sample from ORVIK_CORPUS_SAMPLE (0: all),
    ORVIK_SWEEP_SEED (else road_seed) and ORVIK_CORPUS_AREAS (comma-separated)."""
    count = int(os.environ.get("ORVIK_CORPUS_SAMPLE") or 0)
    seed = int(os.environ.get("ORVIK_SWEEP_SEED", str(road_seed)))
    areas = [a for a in os.environ.get("ORVIK_CORPUS_AREAS", "").split(",") if a]
    return count, seed, areas


def sample(tests, count, seed, areas):
    """Every test of the areas, then count of the others drawn by the seed
    in the order given (all of them when count is 0)."""
    if not count:
        return tests
    prefixes = tuple(a + "." for a in areas)
    always = [t for t in tests if prefixes and t.name.startswith(prefixes)]
    rest = [t for t in tests if not (prefixes and t.name.startswith(prefixes))]
    drawn = random.Random(seed).sample(rest, min(count, len(rest)))
    print("seed %d: %d tests of %s and %d drawn" % (seed, len(always), ",".join(areas) or "no area",
                                                    len(drawn)))
    return always + drawn


def tree_parser(doc, road_seed):
    """The command line of a road over the tree, to which its driver adds
    its own options: TORVIK LANG_DIR WORKDIR, -j N (6), --sample N,
    --seed S, --area A (repeated), --only REGEX, the sample's defaults
    those of sample_settings(road_seed)."""
    count, seed, areas = sample_settings(road_seed)
    ap = argparse.ArgumentParser(usage=doc)
    ap.add_argument("torvik")
    ap.add_argument("lang_dir")
    ap.add_argument("workdir")
    ap.add_argument("-j", type=int, default=6)
    ap.add_argument("--sample", type=int, default=count)
    ap.add_argument("--seed", type=int, default=seed)
    ap.add_argument("--area", action="append", default=None)
    ap.add_argument("--only")
    ap.set_defaults(areas=areas)
    return ap


def tree_sample(tests, args):
    """The tests by name: all of them with --only, else the sample that
    tree_parser's arguments draw from them in name order."""
    tests = sorted(tests, key=lambda t: t.name)
    if args.only:
        return tests
    drawn = sample(tests, args.sample, args.seed, args.areas if args.area is None else args.area)
    return sorted(drawn, key=lambda t: t.name)


def environment(props, decoded="keep"):
    """The environment CTest gives a test of these properties; ORVIK_DECODED
    as decoded says ("0" the words alone, None unset, "keep" as it is)."""
    env = dict(os.environ)
    for item in props.get("ENVIRONMENT", []):
        key, _, value = item.partition("=")
        env[key] = value
    for item in props.get("ENVIRONMENT_MODIFICATION", []):
        key, _, change = item.partition("=")
        op, _, value = change.partition(":")
        if op == "unset":
            env.pop(key, None)
        elif op == "set":
            env[key] = value
    if decoded != "keep":
        env.pop("ORVIK_DECODED", None)
        if decoded is not None:
            env["ORVIK_DECODED"] = decoded
    return env


# Tests whose runner runs torvik bound to a stub library: a road over
# CTest's listing that runs a program of its own in torvik's place leaves
# them out.
STUB_BOUND = [
    (r"^graphics\.", "run by torvik bound to the graph stub library"),
    (r"^database\.stubs\.", "run by torvik bound to the database stub library"),
]

# Programs of the tree whose CTest runner is one of their own kind (it makes
# or reads back files, fills a folder or starts a server): the roads that
# run the tree's programs leave them out.
OWN_RUNNER = [
    (r"^hdf5\.", "its runner makes and checks the HDF5 files with h5py"),
    (r"^palettes\.", "its runner fills a palette folder of its own"),
    (r"^hrx\.", "its runner puts the stroke fonts beside it and reads the pictures"),
    (r"^import\.http\.", "its runner starts a local HTTP server"),
]

# The foreign-call tests find their fixture library through a configuration
# that the build writes.
FOREIGN = r"^(foreign\.|lifetime\.foreign_|procedures\.shadow$)"


class Corpus:
    """What the runs of one road share: the work folder with a scratch
    folder per test, the comma-decimal locale (made once, on first use) and
    the foreign-call tests' configuration folder."""

    def __init__(self, workdir, foreign_cfg=None):
        self.workdir, self.foreign_cfg = os.path.abspath(workdir), foreign_cfg
        os.makedirs(self.workdir, exist_ok=True)
        self._locale, self._lock = None, threading.Lock()

    def scratch(self, name):
        """A fresh folder of the test's own under the work folder."""
        path = os.path.join(self.workdir, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def done(self, name):
        shutil.rmtree(os.path.join(self.workdir, name), ignore_errors=True)

    def locale_env(self):
        """LOCPATH and LC_ALL of a de_DE.UTF-8 locale made under the work
        folder, or None where localedef cannot make it."""
        with self._lock:
            if self._locale is None:
                folder = os.path.join(self.workdir, "locales")
                os.makedirs(folder, exist_ok=True)
                made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8",
                                       os.path.join(folder, "de_DE.UTF-8")], capture_output=True)
                # localedef ends with 1 after warnings, the locale made.
                made_dir = os.path.isdir(os.path.join(folder, "de_DE.UTF-8"))
                ok = made.returncode in (0, 1) and made_dir
                self._locale = {"LOCPATH": folder, "LC_ALL": "de_DE.UTF-8"} if ok else {}
            return dict(self._locale) or None

    def setup(self, test, scratch, decoded):
        """(environment, working folder, standard input file or None) of a
        CTest-listed test as its runner makes them: the database fixture in
        scratch/db, NAME.stdin for a pipe test, the locale of a locale test,
        the folder's orvik.cfg; None when the locale cannot be made."""
        env = environment(test.props, decoded)
        cwd, stdin = test.folder, None
        if test.runner == "locale-test":
            extra = self.locale_env()
            if extra is None:
                return None
            env.update(extra)
        if test.runner in ("lang-test", "locale-test") and os.path.exists(
                os.path.join(test.folder, "orvik.cfg")):
            env["ORVIK26_CFG"] = test.folder
        if test.runner == "db-test":
            cwd = os.path.join(scratch, "db")
            db_fixture(test.base, cwd)
        if test.runner == "pipe-test":
            stdin = test.base + ".stdin"
        return env, cwd, stdin

    def tree_environment(self, name, folder, decoded):
        """The environment of a program of the tree as CTest registers its
        test: decoded or on the words alone, the folder's orvik.cfg, the
        foreign-call configuration, the locale and the thread counts."""
        env = dict(os.environ)
        env.pop("ORVIK_DECODED", None)
        env.pop("ORVIK26_CFG", None)
        if not decoded:
            env["ORVIK_DECODED"] = "0"
        if os.path.isfile(os.path.join(folder, "orvik.cfg")):
            env["ORVIK26_CFG"] = folder
        if self.foreign_cfg and re.search(FOREIGN, name):
            env["ORVIK26_CFG"] = self.foreign_cfg
        if name.startswith("strings.locale."):
            env.update(self.locale_env() or {})
        if name.startswith("threads."):
            env["OMP_NUM_THREADS"] = "4"
        if name.startswith("threads.blas_count_"):
            env["OMP_NUM_THREADS"] = "2"
            env.pop("OPENBLAS_NUM_THREADS", None)
            env.pop("GOTO_NUM_THREADS", None)
            if name.endswith("_openblas"):
                env["OPENBLAS_NUM_THREADS"] = "1"
        return env


def db_fixture(base, cwd):
    """fixture.db made afresh in cwd from NAME.sql and NAME.fixture.py."""
    shutil.rmtree(cwd, ignore_errors=True)
    os.makedirs(cwd)
    if os.path.exists(base + ".sql"):
        with open(base + ".sql") as sql:
            subprocess.run(["sqlite3", "fixture.db"], stdin=sql, cwd=cwd, check=True,
                           capture_output=True)
    if os.path.exists(base + ".fixture.py"):
        subprocess.run(["/usr/bin/python3", base + ".fixture.py", "fixture.db"], cwd=cwd,
                       check=True, capture_output=True)


def db_check(base, cwd):
    """None, or the difference of NAME.check.sql's output on cwd's
    fixture.db from NAME.check.out (None without a check)."""
    if not os.path.exists(base + ".check.sql"):
        return None
    with open(base + ".check.sql") as sql:
        got = subprocess.run(["sqlite3", "fixture.db"], stdin=sql, cwd=cwd, capture_output=True,
                             text=True).stdout
    want = read(base + ".check.out")
    return None if got == want else "database after the run:\n" + unified(want, got)


def run_program(args, cwd, env, stdin=None, input=None, timeout=120):
    """(exit code, standard output, standard error) of the program, its
    standard input the file stdin, the bytes input or nothing; None when it
    timed out."""
    try:
        with open(stdin or os.devnull, "rb") as feed:
            p = subprocess.run(args, cwd=cwd, env=env, capture_output=True, timeout=timeout,
                               **({"input": input} if input is not None else {"stdin": feed}))
    except subprocess.TimeoutExpired:
        return None
    return (p.returncode, p.stdout.decode("utf-8", "replace"),
            p.stderr.decode("utf-8", "replace"))


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


Expected = collections.namedtuple("Expected", "out rc err")


def expected(base):
    """NAME.out, the exit code of NAME.rc (0 without one) and the lines of
    NAME.err (None without one)."""
    rc = int(read(base + ".rc").strip()) if os.path.exists(base + ".rc") else 0
    err = read(base + ".err").splitlines() if os.path.exists(base + ".err") else None
    return Expected(read(base + ".out"), rc, err)


def stderr_lines(text, folder):
    """The error lines as the language test runners compare them: without
    the job banner and blank lines, the program's folder cut from names."""
    lines = []
    for line in text.splitlines():
        if line.startswith("Job: ") or re.search(r", pid=\d*, tid=", line) or not line:
            continue
        lines.append(line.replace(folder + "/", ""))
    return lines


def unified(want, got):
    lines = difflib.unified_diff(want.splitlines(True), got.splitlines(True), "expected", "actual")
    return "".join(list(lines)[:60])


def compare(road, got, want):
    """The differences of one run, got (exit code, standard output, error
    lines), from want (an Expected), each named by the road; the errors are
    compared where NAME.err exists and shown beside another difference."""
    rc, out, err = got
    problems = []
    if rc != want.rc:
        problems.append("%s: exit code %d, expected %d" % (road, rc, want.rc))
    if out != want.out:
        problems.append("%s: standard output:\n%s" % (road, unified(want.out, out)))
    if want.err is not None and err != want.err:
        problems.append("%s: standard error:\n%s" % (road, unified("\n".join(want.err) + "\n",
                                                                   "\n".join(err) + "\n")))
    elif want.err is None and problems and err:
        problems.append("%s: standard error was:\n%s" % (road, "\n".join(err)[-2000:]))
    return problems


def run_all(tests, run, jobs):
    """[(test, run(test))] of every test, jobs at a time; the differences
    are printed test by test, in the order given."""
    results = []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for test, diffs in zip(tests, pool.map(run, tests)):
            if diffs:
                print("DIFF %s\n%s\n" % (test.name, "\n".join(diffs)), flush=True)
            results.append((test, diffs))
    return results


def finish(corpus, test, cwd, err, want, diffs):
    """diffs with the database check of a database test and, beside a
    difference, the standard error err where no NAME.err holds it; the
    test's scratch folder is removed when there is none."""
    if test.runner == "db-test":
        diffs += [d for d in [db_check(test.base, cwd)] if d]
    if diffs and err and want.err is None:
        diffs.append("stderr was:\n" + err[:2000])
    if not diffs:
        corpus.done(test.name)
    return diffs


def ctest_road(doc, runners, table, run, what, road_seed=178):
    """The whole run of a road over CTest's listing, from the command line
    `DRIVER PROGRAM CTEST BUILD_DIR WORKDIR [NAME-REGEX]` (a name filter
    runs every test it finds, else the sample of sample_settings(road_seed)
    runs): run(corpus, program, test, scratch, env, cwd, stdin) for each
    test the runners run and the table leaves in, in its scratch folder
    with the environment, working folder and standard input of
    corpus.setup (ORVIK_DECODED as the road's own environment has it), at
    most ORVIK_CORPUS_JOBS (6) at a time. Returns the exit status."""
    if len(sys.argv) < 5:
        print(doc, file=sys.stderr)
        return 2
    program, ctest, build, workdir = sys.argv[1:5]
    only = re.compile(sys.argv[5]) if len(sys.argv) > 5 else None
    corpus = Corpus(workdir)
    decoded = os.environ.get("ORVIK_DECODED")
    chosen, excluded = choose(ctest_tests(ctest, build), runners, table, only)
    if not only:
        chosen = sample(chosen, *sample_settings(road_seed))
    jobs = int(os.environ.get("ORVIK_CORPUS_JOBS", "6"))
    program = os.path.abspath(program)

    def run_test(test):
        scratch = corpus.scratch(test.name)
        setup = corpus.setup(test, scratch, decoded)
        return None if setup is None else run(corpus, program, test, scratch, *setup)

    results = run_all(chosen, run_test, jobs)
    return report(results, excluded, what)


def report(results, excluded, what):
    """Prints the counts (the tests left out by reason, those that could not
    run here, those run as `what`); the exit status: 1 when any differs."""
    for reason, names in sorted(excluded.items()):
        print("excluded (%s): %d" % (reason, len(names)))
    skipped = [t.name for t, d in results if d is None]
    failed = sorted(t.name for t, d in results if d)
    if skipped:
        print("skipped (not on this machine): %s" % " ".join(skipped))
    ran = len(results) - len(skipped)
    print("%d %s, %d passed, %d differ%s" % (ran, what, ran - len(failed), len(failed),
                                            (": " + " ".join(failed)) if failed else ""))
    return 1 if failed else 0
