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
  --sample N     a seeded sample of N programs (all when 0, the default),
                 plus every program under the --area folders
  --seed S       the sample's seed (ORVIK_SWEEP_SEED, else 4120)
  --area A       (repeated) an area run in full whatever the sample
  --plain        run the compiled file with the decoded form off too
  --only REGEX   only the programs whose area.name matches
  --use          start the compiled file by a program that uses it
                 (`use FILE;`) instead of running it
  --foreign-cfg DIR  the configuration folder of the foreign-call tests
                 (they are excluded without it)
  --graphics-torvik T  torvik bound to the graphics stub library, which
                 compiles and runs the graphics tests (excluded without it)
  --dbstubs-torvik T  the same for the database stub library and the tests
                 under database/stubs
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys

# Programs that cannot run by this road by their nature: they need a runner
# of their own (files it makes or reads back, a folder it fills, a server).
EXCLUDED = [
    (r"^hdf5\.", "its runner makes and checks the HDF5 files with h5py"),
    (r"^palettes\.", "its runner fills a palette folder of its own"),
    (r"^hrx\.", "its runner puts the stroke fonts beside it and reads the pictures"),
    (r"^import\.http\.", "its runner starts a local HTTP server"),
]
# Under LeakSanitizer (ORVIK_SANITIZED, set by the sanitizer tree) the leak
# checker's own tracer crashes at the exit of the workbook program run
# from its compiled file (signal 11 in the tracer, every run); the program
# itself passes under the sanitizers from its source.
if os.environ.get("ORVIK_SANITIZED"):
    EXCLUDED.append((r"^spreadsheets\.write_read$",
                     "the leak checker's tracer crashes at its exit from a compiled file"))


def sampled(programs, sample, seed, areas):
    """The programs of the named areas and a seeded sample of the rest (all
    of them when sample is 0 or not below their number), in name order."""
    if not sample or sample >= len(programs):
        return programs
    full = [p for p in programs if p[0].split(".")[0] in areas]
    rest = [p for p in programs if p[0].split(".")[0] not in areas]
    chosen = random.Random(seed).sample(rest, min(sample, len(rest)))
    print("seed %d: %d programs sampled, %d of the named areas" % (seed, len(chosen), len(full)))
    return sorted(full + chosen)


def excluded(name):
    for pattern, reason in EXCLUDED:
        if re.search(pattern, name):
            return reason
    return None


def plain_stderr(text, folder):
    """The error lines as the language test runner compares them: without
    the job banner and blank lines, the program's folder cut from names."""
    out = []
    for line in text.splitlines():
        if line.startswith("Job: ") or re.search(r", pid=[0-9]*, tid=", line) or not line:
            continue
        out.append(line.replace(folder + "/", ""))
    return out


# The locale tests run under a comma-decimal locale made for the sweep
# (LOCPATH and LC_ALL, set by main()).
LOCALE_ENV = {}

# The foreign-call tests find their fixture library through a configuration
# that the build writes.
FOREIGN = r"^(foreign\.|lifetime\.foreign_|procedures\.shadow$)"


def environment(name, folder, decoded, foreign_cfg=None):
    env = dict(os.environ)
    env.pop("ORVIK_DECODED", None)
    env.pop("ORVIK26_CFG", None)
    if not decoded:
        env["ORVIK_DECODED"] = "0"
    if os.path.isfile(os.path.join(folder, "orvik.cfg")):
        env["ORVIK26_CFG"] = folder
    if foreign_cfg and re.search(FOREIGN, name):
        env["ORVIK26_CFG"] = foreign_cfg
    if name.startswith("strings.locale."):
        env.update(LOCALE_ENV)
    if name.startswith("threads."):
        env["OMP_NUM_THREADS"] = "4"
    if name.startswith("threads.blas_count_"):
        env["OMP_NUM_THREADS"] = "2"
        env.pop("OPENBLAS_NUM_THREADS", None)
        env.pop("GOTO_NUM_THREADS", None)
        if name.endswith("_openblas"):
            env["OPENBLAS_NUM_THREADS"] = "1"
    return env


def torvik_run(args, folder, env, stdin_path=None):
    try:
        with open(stdin_path or os.devnull, "rb") as stdin:
            p = subprocess.run(args, cwd=folder, env=env, capture_output=True, stdin=stdin,
                               timeout=120)
    except subprocess.TimeoutExpired:
        return None
    return (p.returncode, p.stdout.decode("utf-8", "replace"),
            p.stderr.decode("utf-8", "replace"))


def run_one(torvik, prog, name, workdir, plain, foreign_cfg, use):
    """None when the program behaves as expected, else the difference."""
    folder = os.path.dirname(prog)
    base = prog[:-3]
    scratch = os.path.join(workdir, name)
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    compiled = os.path.join(scratch, "prog.ocg")
    # The database tests run in a folder of their own, as their runner has
    # them: fixture.db made afresh there for each run from NAME.sql and
    # NAME.fixture.py, and NAME.check.sql run on it afterwards.
    database = name.startswith("database.")
    cwd = os.path.join(scratch, "run") if database else folder
    source = prog if database else os.path.basename(prog)

    def fixture():
        if not database:
            return
        shutil.rmtree(cwd, ignore_errors=True)
        os.makedirs(cwd)
        if os.path.exists(base + ".sql"):
            with open(base + ".sql") as sql:
                subprocess.run(["sqlite3", "fixture.db"], stdin=sql, cwd=cwd, check=True,
                               capture_output=True)
        if os.path.exists(base + ".fixture.py"):
            subprocess.run(["/usr/bin/python3", base + ".fixture.py", "fixture.db"], cwd=cwd,
                           check=True, capture_output=True)

    def check():
        if not os.path.exists(base + ".check.sql"):
            return None
        with open(base + ".check.sql") as sql:
            got = subprocess.run(["sqlite3", "fixture.db"], stdin=sql, cwd=cwd,
                                 capture_output=True, text=True).stdout
        want = open(base + ".check.out").read()
        return None if got == want else "database after the run:\n%s--- expected\n%s" % (got, want)

    fixture()
    env = environment(name, folder, True, foreign_cfg)
    step = torvik_run([torvik, "-nb", "-b", "-e",
                       'compile "%s", "%s";' % (source, compiled[:-4])], cwd, env)
    runs = []
    if step is None:
        return "compiling timed out"
    if not os.path.exists(compiled):
        runs.append(("compile", step, check()))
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
            fixture()
            # A program that reads standard input gets NAME.stdin there.
            r = torvik_run([torvik, "-nb", "-b", start], cwd,
                           environment(name, folder, decoded, foreign_cfg),
                           base + ".stdin" if os.path.exists(base + ".stdin") else None)
            if r is None:
                return "running the compiled file timed out"
            runs.append(("decoded" if decoded else "words",
                         (r[0], step[1] + r[1], step[2] + r[2]), check()))

    want_out = open(base + ".out", encoding="utf-8", errors="replace").read()
    want_rc = 0
    if os.path.exists(base + ".rc"):
        want_rc = int(open(base + ".rc").read().strip())
    want_err = None
    if os.path.exists(base + ".err"):
        want_err = open(base + ".err", encoding="utf-8", errors="replace").read().splitlines()
    problems = []
    for road, (rc, out, err), checked in runs:
        if checked:
            problems.append("%s: %s" % (road, checked))
        if rc != want_rc:
            problems.append("%s: exit code %d, expected %d" % (road, rc, want_rc))
        if out != want_out:
            problems.append("%s: standard output differs:\n--- expected\n%s--- got\n%s"
                            % (road, want_out[-1500:], out[-1500:]))
        if want_err is not None and plain_stderr(err, folder) != want_err:
            problems.append("%s: standard error differs:\n--- expected\n%s\n--- got\n%s"
                            % (road, "\n".join(want_err)[-1500:],
                               "\n".join(plain_stderr(err, folder))[-1500:]))
        elif want_err is None and problems and err.strip():
            problems.append("--- stderr:\n" + err[-1500:])
    if problems:
        return "\n".join(problems)
    shutil.rmtree(scratch, ignore_errors=True)
    return None


def main():
    ap = argparse.ArgumentParser(usage=__doc__)
    ap.add_argument("torvik")
    ap.add_argument("lang_dir")
    ap.add_argument("workdir")
    ap.add_argument("-j", type=int, default=6)
    ap.add_argument("--sample", type=int, default=0)
    ap.add_argument("--seed", type=int, default=int(os.environ.get("ORVIK_SWEEP_SEED", "4120")))
    ap.add_argument("--area", action="append", default=[])
    ap.add_argument("--plain", action="store_true")
    ap.add_argument("--only")
    ap.add_argument("--use", action="store_true")
    ap.add_argument("--dbstubs-torvik",
                    help="torvik bound to the database stub library, for database/stubs")
    ap.add_argument("--graphics-torvik",
                    help="torvik bound to the graphics stub library, for the graphics tests")
    ap.add_argument("--foreign-cfg", help="the folder of the foreign-call tests' orvik.cfg")
    a = ap.parse_args()
    lang = os.path.abspath(a.lang_dir)
    torvik = os.path.abspath(a.torvik)
    graphics = os.path.abspath(a.graphics_torvik) if a.graphics_torvik else None
    dbstubs = os.path.abspath(a.dbstubs_torvik) if a.dbstubs_torvik else None
    workdir = os.path.abspath(a.workdir)
    if a.foreign_cfg:
        a.foreign_cfg = os.path.abspath(a.foreign_cfg)
    os.makedirs(workdir, exist_ok=True)

    programs, skipped = [], []
    for root, _, files in os.walk(lang):
        for f in files:
            if not f.endswith(".ov"):
                continue
            prog = os.path.join(root, f)
            name = os.path.relpath(prog, lang)[:-3].replace("/", ".")
            if a.only and not re.search(a.only, name):
                continue
            reason = excluded(name)
            if not reason and not a.foreign_cfg and re.search(FOREIGN, name):
                reason = "needs --foreign-cfg"
            if not reason and not a.graphics_torvik and name.startswith("graphics."):
                reason = "needs --graphics-torvik"
            if not reason and not a.dbstubs_torvik and name.startswith("database.stubs."):
                reason = "needs --dbstubs-torvik"
            if reason:
                skipped.append((name, reason))
            else:
                programs.append((name, prog))
    programs.sort()
    if any(name.startswith("strings.locale.") for name, _ in programs):
        locales = os.path.join(workdir, "locales")
        os.makedirs(locales, exist_ok=True)
        made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8",
                               os.path.join(locales, "de_DE.UTF-8")], capture_output=True)
        if made.returncode == 0:
            LOCALE_ENV.update(LOCPATH=locales, LC_ALL="de_DE.UTF-8")
        else:
            skipped += [(n, "no de_DE locale") for n, _ in programs
                        if n.startswith("strings.locale.")]
            programs = [p for p in programs if not p[0].startswith("strings.locale.")]
    programs = sampled(programs, a.sample, a.seed, a.area)

    failed = []
    with concurrent.futures.ThreadPoolExecutor(a.j) as pool:
        def torvik_of(name):
            if name.startswith("graphics."):
                return graphics
            return dbstubs if name.startswith("database.stubs.") else torvik

        jobs = {pool.submit(run_one, torvik_of(name), prog, name, workdir, a.plain,
                            a.foreign_cfg, a.use): name
                for name, prog in programs}
        for job in concurrent.futures.as_completed(jobs):
            problem = job.result()
            if problem:
                failed.append((jobs[job], problem))
    for name, problem in sorted(failed):
        print("FAIL %s\n%s\n" % (name, problem))
    print("%d programs run by a compiled file, %d passed, %d failed, %d excluded"
          % (len(programs), len(programs) - len(failed), len(failed), len(skipped)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
