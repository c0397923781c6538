#!/usr/bin/env python3
"""The language tests run by profrun: each prints what torvik prints.

    profrun_corpus.py PROFRUN CTEST BUILD_DIR WORKDIR [NAME-REGEX]

Reads the language tests that CTest knows in BUILD_DIR (their programs,
runners and environments, as `ctest --show-only=json-v1` lists them) and
runs each program once more by `profrun -profile-json FILE -nb -b -nj`, the
JSON profile going to a scratch folder under WORKDIR. Each run is held to
the test's own expected files, as its runner holds torvik's run: the exit
code to NAME.rc (0 where there is none), the standard output to NAME.out
exactly and, where NAME.err exists, the error lines to it; profrun's own
lines about its profile (the line naming the JSON file before the run, the
lines naming it with the counts after) are taken out first. A run that
started must also leave its profile: a file Python's json module reads,
whose procedures and lines name only files of its file table (or none, for
an intrinsic), and whose procedures hold every procedure, keyword and
function the program itself defines and calls on a line that ran (but for
the line of an error that ended the run), each with its file and its calls.

The tests whose runner makes a fixture or an environment of its own (the
database files, a pipe on standard input, a comma-decimal locale) get the
same here; those that need a program bound to a stub library or a runner of
their own kind are left out, by the table EXCLUDED and by their runner.

ORVIK_CORPUS_JOBS sets the parallel runs (6), ORVIK_DECODED=0 in the
environment runs every program on its words alone. ORVIK_CORPUS_SAMPLE=N
runs N tests drawn by ORVIK_SWEEP_SEED (178 unless set) beside
every test of the areas in ORVIK_CORPUS_AREAS (comma-separated); unset runs
them all. Prints each difference and the counts; exits 1 on a difference.
"""

import json
import os
import re
import sys

# The shared helpers are imported without leaving compiled files beside them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from lang_corpus import (STUB_BOUND, ctest_road, expected, finish, read,  # noqa: E402
                         run_program, stderr_lines, unified)

# Tests that profrun cannot run as their runner runs torvik, by test name
# (a regular expression over the name after "lang.") and the reason.
EXCLUDED = STUB_BOUND

# Runners whose fixture or environment this driver makes itself; any other
# runner (HDF5 files made by h5py, palettes, pictures read back by Python,
# a local HTTP server, Python drivers) is left out by its nature.
RUNNERS = ("lang-test", "db-test", "pipe-test", "locale-test")

# The file index of an intrinsic's record: all ones, no file of the table.
NO_FILE = 0xFFFFFFFF

# A procedure, keyword or function defined in a program: its name.
DEFINITION = re.compile(r"^\s*(?:proc\b(?:\s*\(\s*\d+\s*\)\s*=)?|keyword|fn)\s+([A-Za-z_]\w*)",
                        re.I | re.M)


# profrun's own lines on standard output: before a run, the JSON profile's
# name between two blank lines; after it, the name again and the counts.
def profile_lines(path):
    before = "\nProfile output: %s (JSON only, .oco suppressed)\n\n" % path
    after = re.compile(r"Writing profile data to: %s\n  Procedures: \d+, Lines: \d+, Edges: \d+\n"
                       % re.escape(path))
    return before, after


def defined_procedures(prog):
    return {m.group(1).lower() for m in DEFINITION.finditer(read(prog))}


def check_profile(path, prog, err):
    """The faults of the JSON profile at path, as texts."""
    try:
        with open(path, "rb") as f:
            profile = json.loads(f.read().decode("utf-8"))
    except (OSError, ValueError) as e:
        return ["profile does not parse: %s" % e]
    faults = []
    files = profile.get("files", {})
    for section in ("procedures", "lines"):
        for rec in profile.get(section, []):
            # An intrinsic has no file: its index is all ones.
            if str(rec.get("file_idx")) not in files and rec.get("file_idx") != NO_FILE:
                faults.append("%s record %r names no file of the table" % (section, rec))
    names = {p["name"].lower() for p in profile.get("procedures", [])}
    defined = defined_procedures(prog)
    for rec in profile.get("procedures", []):
        # A procedure of the program's own is profiled as one, at a line
        # of a file of the table, and only once it was called.
        if rec["name"].lower() in defined and (rec.get("file_idx") == NO_FILE
                                               or rec.get("calls", 0) < 1):
            faults.append("procedure record %r is not of the program's procedure" % rec)
    # A procedure the program defines and calls on a line that ran shows
    # in the profile: its name followed by "(" on a line of the program's
    # own file that the profile counts, but for the line of an error that
    # ended the run (a call may fail before its procedure is entered).
    own = [k for k, v in files.items() if os.path.realpath(v) == os.path.realpath(prog)]
    ran = {rec["line"] for rec in profile.get("lines", []) if str(rec.get("file_idx")) in own}
    ran -= {int(n) for n in re.findall(r"%s, line (\d+)" % re.escape(os.path.basename(prog)), err)}
    lines = read(prog).splitlines()
    for proc in defined - names:
        call = re.compile(r"(?<![\w.])%s\s*\(" % re.escape(proc), re.I)
        for number in ran:
            line = lines[number - 1] if 0 < number <= len(lines) else ""
            if call.search(line) and not DEFINITION.match(line) and "//" not in line \
                    and "@" not in line and '"' not in line:
                faults.append("procedure %s called on line %d is not in the profile" % (proc, number))
                break
    return faults


def run_one(corpus, profrun, test, scratch, env, cwd, stdin):
    """The differences of one test run by profrun."""
    profile = os.path.join(scratch, "profile.json")
    r = run_program([profrun, "-profile-json", profile, "-nb", "-b", "-nj", test.prog], cwd, env,
                    stdin)
    if r is None:
        return ["timed out"]
    rc, out, err = r
    want = expected(test.base)
    diffs = []
    before, after = profile_lines(profile)
    started = before in out
    out = out.replace(before, "")
    closed = after.search(out) is not None
    out = after.sub("", out)
    # A pipe test's runner holds its run to its output alone.
    want_rc = 0 if test.runner == "pipe-test" else want.rc
    if rc != want_rc:
        diffs.append("exit code %d, expected %d" % (rc, want_rc))
    if out != want.out:
        diffs.append("stdout:\n" + unified(want.out, out))
    if want.err is not None and test.runner != "pipe-test":
        got = stderr_lines(err, test.folder)
        if got != want.err:
            diffs.append("stderr:\n" + unified(read(test.base + ".err"),
                                                "".join(line + "\n" for line in got)))
    if started != closed:
        diffs.append("the profile was %s" % ("begun but not written" if started
                                             else "written but not begun"))
    if closed:
        diffs += check_profile(profile, test.prog, err)
    return finish(corpus, test, cwd, err, want, diffs)


if __name__ == "__main__":
    sys.exit(ctest_road(__doc__, RUNNERS, EXCLUDED, run_one, "run by profrun"))
