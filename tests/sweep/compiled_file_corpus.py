#!/usr/bin/env python3
"""Every language test by the compiled program file: NAME.ov is compiled to
a .ocg file by one torvik (`compile "NAME.ov", "SCRATCH/prog"` as a batch
expression), and that file is run by another, fresh torvik
(`torvik -nb -b SCRATCH/prog.ocg`), both in the test's folder as its runner
runs it (a database test in a scratch folder over its fixture, a locale test
under its locale, a test with NAME.stdin reading it). Standard output,
standard error without the job banner, and the exit code must be those the
test expects of its source (NAME.out, NAME.err, NAME.rc).
A program that does not compile writes no file: then the compile run's own
output, errors and exit code are compared.

Usage: compiled_file_corpus.py TORVIK LANG_DIR WORKDIR [options]
  -j N           programs side by side (6)
  --sample N     a seeded sample of N programs (ORVIK_CORPUS_SAMPLE; all
                 when 0, the default), plus every program under the areas
  --seed S       the sample's seed (ORVIK_SWEEP_SEED, else 4120)
  --area A       (repeated) an area run in full whatever the sample
                 (ORVIK_CORPUS_AREAS, comma-separated, when none is given)
  --plain        run the compiled file with the decoded form off too
  --only REGEX   only the programs whose area.name matches (no sample then)
  --use          start the compiled file by a program that uses it
                 (`use FILE;`) instead of running it
  --foreign-cfg DIR  the configuration folder of the foreign-call tests
                 (they are excluded without it)
  --graphics-torvik T  torvik bound to the graphics stub library, which
                 compiles and runs the graphics tests (excluded without it)
  --dbstubs-torvik T  the same for the database stub library and the tests
                 under database/stubs
"""

import os
import re
import sys

# The shared helpers are imported without leaving compiled files beside them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from lang_corpus import (FOREIGN, OWN_RUNNER, Corpus, compare, db_check,  # noqa: E402
                         db_fixture, expected, reason_of, report, run_all, run_program,
                         stderr_lines, tree_parser, tree_sample, tree_tests)

# Programs that cannot run by this road by their nature: they need a runner
# of their own (files it makes or reads back, a folder it fills, a server).
EXCLUDED = list(OWN_RUNNER)
# Under LeakSanitizer (ORVIK_SANITIZED, set by the sanitizer tree) the leak
# checker's own tracer crashes at the exit of the workbook program run
# from its compiled file (signal 11 in the tracer, every run); the program
# itself passes under the sanitizers from its source.
if os.environ.get("ORVIK_SANITIZED"):
    EXCLUDED.append((r"^spreadsheets\.write_read$",
                     "the leak checker's tracer crashes at its exit from a compiled file"))


def run_one(corpus, torvik, test, plain, use):
    """The differences of one program compiled to a file and run from it."""
    name, base = test.name, test.base
    scratch = corpus.scratch(name)
    compiled = os.path.join(scratch, "prog.ocg")
    # The database tests run in a folder of their own, as their runner has
    # them: fixture.db made afresh there for each run from NAME.sql and
    # NAME.fixture.py, and NAME.check.sql run on it afterwards.
    database = name.startswith("database.")
    cwd = os.path.join(scratch, "run") if database else test.folder
    source = test.prog if database else os.path.basename(test.prog)
    if database:
        db_fixture(base, cwd)
    step = run_program([torvik, "-nb", "-b", "-e",
                        'compile "%s", "%s";' % (source, compiled[:-4])], cwd,
                       corpus.tree_environment(name, test.folder, True))
    if step is None:
        return ["compiling timed out"]
    runs = []
    if not os.path.exists(compiled):
        runs.append(("compile", step, db_check(base, cwd) if database else None))
    else:
        # What the compiler prints (warnings, listings) comes from the compile
        # run, what the program prints from the run of its file.
        start = compiled
        if use:
            # A program of one use statement starts with the file's globals
            # and code, and has nothing of its own after them.
            start = os.path.join(scratch, "user.ov")
            with open(start, "w") as f:
                f.write("use %s;\n" % compiled)
        for decoded in ((True, False) if plain else (True,)):
            if database:
                db_fixture(base, cwd)
            # A program that reads standard input gets NAME.stdin there.
            r = run_program([torvik, "-nb", "-b", start], cwd,
                            corpus.tree_environment(name, test.folder, decoded),
                            base + ".stdin" if os.path.exists(base + ".stdin") else None)
            if r is None:
                return ["running the compiled file timed out"]
            runs.append(("decoded" if decoded else "words",
                         (r[0], step[1] + r[1], step[2] + r[2]), db_check(base, cwd)
                         if database else None))
    want = expected(base)
    problems = []
    for road, (rc, out, err), checked in runs:
        if checked:
            problems.append("%s: %s" % (road, checked))
        problems += compare(road, (rc, out, stderr_lines(err, test.folder)), want)
    if not problems:
        corpus.done(name)
    return problems


def main():
    ap = tree_parser(__doc__, 4120)
    ap.add_argument("--plain", action="store_true")
    ap.add_argument("--use", action="store_true")
    ap.add_argument("--dbstubs-torvik",
                    help="torvik bound to the database stub library, for database/stubs")
    ap.add_argument("--graphics-torvik",
                    help="torvik bound to the graphics stub library, for the graphics tests")
    ap.add_argument("--foreign-cfg", help="the folder of the foreign-call tests' orvik.cfg")
    a = ap.parse_args()
    torvik = os.path.abspath(a.torvik)
    graphics = os.path.abspath(a.graphics_torvik) if a.graphics_torvik else None
    dbstubs = os.path.abspath(a.dbstubs_torvik) if a.dbstubs_torvik else None
    corpus = Corpus(a.workdir, os.path.abspath(a.foreign_cfg) if a.foreign_cfg else None)

    programs, excluded = [], {}
    for test in tree_tests(os.path.abspath(a.lang_dir)):
        name = test.name
        if a.only and not re.search(a.only, name):
            continue
        reason = reason_of(name, EXCLUDED)
        if not reason and not a.foreign_cfg and re.search(FOREIGN, name):
            reason = "needs --foreign-cfg"
        if not reason and not a.graphics_torvik and name.startswith("graphics."):
            reason = "needs --graphics-torvik"
        if not reason and not a.dbstubs_torvik and name.startswith("database.stubs."):
            reason = "needs --dbstubs-torvik"
        if not reason and name.startswith("strings.locale.") and corpus.locale_env() is None:
            reason = "no de_DE locale"
        if reason:
            excluded.setdefault(reason, []).append(name)
        else:
            programs.append(test)
    programs = tree_sample(programs, a)

    def torvik_of(name):
        if name.startswith("graphics."):
            return graphics
        return dbstubs if name.startswith("database.stubs.") else torvik

    results = run_all(programs, lambda t: run_one(corpus, torvik_of(t.name), t, a.plain, a.use),
                      a.j)
    return report(results, excluded, "programs run by a compiled file")


if __name__ == "__main__":
    sys.exit(main())
