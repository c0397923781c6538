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

import concurrent.futures
import difflib
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

# Tests that profrun cannot run as their runner runs torvik, by test name
# (a regular expression over the name after "lang.") and the reason.
EXCLUDED = [
    (r"graphics\.", "run by torvik bound to the graph stub library"),
    (r"database\.stubs\.", "run by torvik bound to the database stub library"),
]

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


def lang_tests(ctest, build):
    out = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                         capture_output=True, text=True, check=True).stdout
    for test in json.loads(out)["tests"]:
        name = test["name"]
        if not name.startswith("lang.") or not test.get("command"):
            continue
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        yield name[len("lang."):], test["command"], props


def environment(props, decoded):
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
    env.pop("ORVIK_DECODED", None)
    if decoded is not None:
        env["ORVIK_DECODED"] = decoded
    return env


def read(path):
    with open(path, errors="replace") as f:
        return f.read()


def stderr_plain(text, folder):
    """The standard error as the runners compare it: no job banner, no blank
    lines, the program's folder cut from file names."""
    lines = []
    for line in text.splitlines():
        if line.startswith("Job: ") or re.search(r", pid=\d*, tid=", line) or not line:
            continue
        lines.append(line.replace(folder + "/", ""))
    return "".join(line + "\n" for line in lines)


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


class Corpus:
    def __init__(self, profrun, workdir, decoded):
        self.profrun, self.workdir, self.decoded = profrun, workdir, decoded
        self.locales = None

    def locale_env(self):
        if self.locales is None:
            self.locales = tempfile.mkdtemp(prefix="orvik-locales-", dir=self.workdir)
            r = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8",
                                os.path.join(self.locales, "de_DE.UTF-8")], capture_output=True)
            if r.returncode not in (0, 1) or not os.path.isdir(os.path.join(self.locales,
                                                                            "de_DE.UTF-8")):
                self.locales = ""
        return {"LOCPATH": self.locales, "LC_ALL": "de_DE.UTF-8"} if self.locales else None

    def run(self, name, runner, prog, props):
        """(name, list of differences) of one test run by profrun."""
        base = prog[:-3]
        folder = os.path.dirname(prog)
        scratch = tempfile.mkdtemp(prefix=name + ".", dir=self.workdir)
        try:
            env = environment(props, self.decoded)
            cwd, stdin = folder, subprocess.DEVNULL
            if runner == "locale-test":
                extra = self.locale_env()
                if extra is None:
                    return name, None
                env.update(extra)
            if runner in ("lang-test", "locale-test") and os.path.exists(
                    os.path.join(folder, "orvik.cfg")):
                env["ORVIK26_CFG"] = folder
            if runner == "db-test":
                cwd = os.path.join(scratch, "db")
                os.makedirs(cwd)
                if os.path.exists(base + ".sql"):
                    with open(base + ".sql") as sql:
                        subprocess.run(["sqlite3", "fixture.db"], stdin=sql, cwd=cwd, check=True)
                if os.path.exists(base + ".fixture.py"):
                    subprocess.run(["/usr/bin/python3", base + ".fixture.py", "fixture.db"],
                                   cwd=cwd, check=True)
            if runner == "pipe-test":
                stdin = open(base + ".stdin", "rb")
            profile = os.path.join(scratch, "profile.json")
            try:
                p = subprocess.run([self.profrun, "-profile-json", profile, "-nb", "-b", "-nj", prog],
                                   cwd=cwd, env=env, stdin=stdin, capture_output=True, timeout=120)
            except subprocess.TimeoutExpired:
                return name, ["timed out"]
            finally:
                if stdin is not subprocess.DEVNULL:
                    stdin.close()
            out = p.stdout.decode("utf-8", "replace")
            err = p.stderr.decode("utf-8", "replace")
            diffs = []
            before, after = profile_lines(profile)
            started = before in out
            out = out.replace(before, "")
            closed = after.search(out) is not None
            out = after.sub("", out)
            want_rc = int(read(base + ".rc").strip()) if os.path.exists(base + ".rc") else 0
            if runner == "pipe-test":
                want_rc = 0
            if p.returncode != want_rc:
                diffs.append("exit code %d, expected %d" % (p.returncode, want_rc))
            want = read(base + ".out")
            if out != want:
                diffs.append("stdout:\n" + unified(want, out))
            if os.path.exists(base + ".err") and runner != "pipe-test":
                got = stderr_plain(err, folder)
                if got != read(base + ".err"):
                    diffs.append("stderr:\n" + unified(read(base + ".err"), got))
            if started != closed:
                diffs.append("the profile was %s" % ("begun but not written" if started
                                                     else "written but not begun"))
            if closed:
                diffs += check_profile(profile, prog, err)
            if runner == "db-test" and os.path.exists(base + ".check.sql"):
                with open(base + ".check.sql") as sql:
                    check = subprocess.run(["sqlite3", "fixture.db"], stdin=sql, cwd=cwd,
                                           capture_output=True, text=True).stdout
                if check != read(base + ".check.out"):
                    diffs.append("database check:\n" + unified(read(base + ".check.out"), check))
            if diffs and err and not os.path.exists(base + ".err"):
                diffs.append("stderr was:\n" + err[:2000])
            return name, diffs
        finally:
            shutil.rmtree(scratch, ignore_errors=True)


def unified(want, got):
    lines = difflib.unified_diff(want.splitlines(True), got.splitlines(True), "expected", "actual")
    return "".join(list(lines)[:60])


def main():
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    profrun, ctest, build, workdir = sys.argv[1:5]
    only = re.compile(sys.argv[5]) if len(sys.argv) > 5 else None
    os.makedirs(workdir, exist_ok=True)
    decoded = os.environ.get("ORVIK_DECODED")
    corpus = Corpus(os.path.abspath(profrun), os.path.abspath(workdir), decoded)
    return run_corpus(corpus, ctest, build, only, RUNNERS, EXCLUDED)



def run_corpus(corpus, ctest, build, only, runners, exclusions):
    """Runs corpus.run over the language tests of the build that use one of
    runners and match no exclusion (a seeded sample where ORVIK_CORPUS_SAMPLE
    says so), six at a time; prints the differences and the counts: the exit
    status."""
    chosen, excluded = [], {}
    for name, command, props in lang_tests(ctest, build):
        runner = os.path.basename(command[0])
        if only and not only.search(name):
            continue
        if runner not in runners:
            excluded.setdefault("runner " + runner, []).append(name)
            continue
        reason = next((why for pattern, why in exclusions if re.match(pattern, name)), None)
        if reason:
            excluded.setdefault(reason, []).append(name)
            continue
        chosen.append((name, runner, command[2], props))
    sample = os.environ.get("ORVIK_CORPUS_SAMPLE")
    if sample and not only:
        seed = int(os.environ.get("ORVIK_SWEEP_SEED", "178"))
        areas = tuple(a + "." for a in os.environ.get("ORVIK_CORPUS_AREAS", "").split(",") if a)
        always = [t for t in chosen if areas and t[0].startswith(areas)]
        rest = [t for t in chosen if t not in always]
        rng = random.Random(seed)
        chosen = always + rng.sample(rest, min(int(sample), len(rest)))
        print("seed %d: %d tests of %s and %d drawn" % (seed, len(always), ",".join(areas) or "no area",
                                                        len(chosen) - len(always)))
    jobs = int(os.environ.get("ORVIK_CORPUS_JOBS", "6"))
    failed, skipped = [], []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for name, diffs in pool.map(lambda t: corpus.run(*t), chosen):
            if diffs is None:
                skipped.append(name)
            elif diffs:
                failed.append(name)
                print("DIFF %s\n%s" % (name, "\n".join(diffs)), flush=True)
    for reason, names in sorted(excluded.items()):
        print("excluded (%s): %d" % (reason, len(names)))
    if skipped:
        print("skipped (no comma-decimal locale here): %s" % " ".join(skipped))
    print("%d run, %d passed, %d differ%s" % (len(chosen) - len(skipped),
                                             len(chosen) - len(skipped) - len(failed), len(failed),
                                             (": " + " ".join(sorted(failed))) if failed else ""))
    return 1 if failed else 0

if __name__ == "__main__":
    sys.exit(main())
