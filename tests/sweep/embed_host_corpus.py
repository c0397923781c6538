#!/usr/bin/env python3
"""The language tests run through the embedding interface: each program of
tests/lang through run_host (a host with output hooks of its own, on the
engine's workspace and program handles) in place of torvik, by the test's
own runner and with its own environment as CTest has them, against the same
expected files. The programs run in a copy of tests/lang in a folder of the
run's own under SCRATCH (kept when a test differs, removed otherwise). The host's descriptors 1 and 2 lead to a capture file, as a
windowed host has no console: what the engine writes there instead of through
the hooks fails the test (CONSOLE lists the programs that do so by design).

    embed_host_corpus.py RUN_HOST TORVIK CTEST BUILD_DIR SCRATCH

Besides that once-only run, a seeded sample of the plain tests runs twice in
one host with the engine on a thread of its own (as in the IDE): again after
the statement `new` in the same workspace, and again in a new workspace after
the first is freed; both runs must print what one run prints, one after the
other (NOT_REPEATED holds those whose second run
differs by design).

Environment: ORVIK_HOST_JOBS (6), ORVIK_HOST_SEED (the day's number),
ORVIK_HOST_REPEATS (programs in each repeated sample, 60), ORVIK_HOST_ONLY (a
regular expression: only the tests whose names it finds), ORVIK_HOST_THREAD=1
(the once-only runs with the engine on its own thread too). Exits 1 when any
test differs, listing each with its difference."""

import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import time

# The shared helpers are imported without leaving compiled files beside them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from lang_corpus import ctest_tests, environment, stderr_lines  # noqa: E402

# Tests that cannot run through this host by their nature, with the reason.
EXCLUDED = [
    (r"^lang\.graphics\.", "runs on torvik bound to the graph stub library"),
    (r"^lang\.database\.stubs\.", "runs on torvik bound to the database stub library"),
    (r"^lang\.hrx\.", "its runner reads back pictures the terminal's graph host draws"),
    (r"^lang\.palettes\.", "its runner fills a palette folder the terminal hands to graphics"),
    (r"^lang\.import\.http\.", "its runner starts an HTTP server for torvik's own command line"),
    (r"^lang\.terminal\.csrtype$", "the cursor-type answer is the host's own (the terminal's 1)"),
]

# Tests whose programs write to the process's own standard streams by
# design: they run on a host with a console (ORVIK_HOST_CONSOLE=1). Every
# other test fails when anything reaches descriptors 1 and 2 around the hooks.
CONSOLE = [
    (r"^lang\.(statements\.shell\.|system\.exec$)",
     "child processes (dos, ed, exec) write to the host's standard streams"),
    (r"^lang\.print\.spool\.", "the spool command is a child process on the host's streams"),
    (r"^lang\.files\.stream_modes$", "writes through the file handles of the standard streams"),
    (r"^lang\.statements\.eval_locals$", "the engine log writes its line to its log stream"),
    (r"^lang\.strings\.regex$", "the regular-expression library logs to standard error"),
    (r"^lang\.database\.", "the database layer's diagnostics go to Qt's debug stream"),
]

# Plain tests left out of the repeated runs only: their second run prints
# otherwise by design, since what they change outlives `new` (which frees the
# globals, files and database state only) or the workspace.
NOT_REPEATED = [
    (r"^lang\.(datetime\.(text_conversions|timediff_not_finite|token_formats)|"
     r"distributions\.gamma_large|loopops\.cold_first_loop|print\.(dataframe_complex|"
     r"format|format_range)|spreadsheets\.loadd_iso_dates|random\.state_vectors)$",
     "sets the print format, which the workspace keeps through `new`"),
    (r"^lang\.print\.spool\.(lpos|spool_file)$",
     "its printer page is spooled when the workspace is freed"),
    (r"^lang\.random\.lc_km_generators$",
     "sets the generator's seed and constants, which outlive `new`"),
    (r"^lang\.(state\.sysstate|state\.sysstate_scalar_argument|strings\.negligible_imag_text|"
     r"numeric\.bins|threads\.worker_blas_threads)$",
     "sets sysstate settings that outlive `new` (the output width even the workspace)"),
    (r"^lang\.statements\.system_alone$", "`system` ends the host after the first run"),
]


def excluded(name):
    for pattern, reason in EXCLUDED:
        if re.search(pattern, name):
            return reason
    return None


def run_in_copy(tests, scratch):
    """Points the tests' commands at a copy of their tree under the scratch
    folder: what the programs write beside themselves stays out of the
    source tree, and the same programs run by their own tests at the same
    time are not disturbed. The runner scripts stay where they are (they
    find the tree's own scripts beside them)."""
    if not tests:
        return
    first = tests[0].prog
    src = first[:first.rfind("/tests/lang/") + len("/tests/lang")]
    copy = os.path.join(scratch, "lang")
    shutil.copytree(src, copy, symlinks=True)
    for t in tests:
        runner, *args = t.command
        t.command = [runner] + [copy + a[len(src):] if a.startswith(src + "/") else a
                                   for a in args]


def run_runner(test, host, torvik_names, scratch):
    """(name, None when it passed or was skipped, else the runner's report)."""
    cmd = list(test.command)
    for i, a in enumerate(cmd):
        if os.path.basename(a) in torvik_names:
            cmd[i] = host
    # The scratch root of the runner: a folder of this driver's own.
    if len(cmd) > 3 and cmd[3].rstrip("/").endswith("/tests/lang"):
        cmd[3] = os.path.join(scratch, "once")
    props = test.props
    env = environment(props)
    if any(re.search(p, test.ctest_name) for p, _ in CONSOLE):
        env["ORVIK_HOST_CONSOLE"] = "1"
    try:
        p = subprocess.run(cmd, env=env, capture_output=True, text=True,
                           errors="replace", cwd=props.get("WORKING_DIRECTORY"), timeout=120,
                           stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return test.ctest_name, "timed out after 120 s"
    skip = props.get("SKIP_RETURN_CODE")
    if p.returncode == 0 or (skip is not None and p.returncode == int(skip)):
        return test.ctest_name, None
    return test.ctest_name, "exit %d\n%s%s" % (p.returncode, p.stdout, p.stderr)


def run_repeated(test, host, mode):
    """A plain test run twice by run_host -m mode: None or the difference."""
    prog = test.command[2]
    base = prog[:-3]
    folder = os.path.dirname(prog)
    env = environment(test.props)
    if any(re.search(p, test.ctest_name) for p, _ in CONSOLE):
        env["ORVIK_HOST_CONSOLE"] = "1"
    if os.path.exists(os.path.join(folder, "orvik.cfg")):
        env["ORVIK26_CFG"] = folder
    try:
        p = subprocess.run([host, "-t", "-m", mode, prog], env=env, capture_output=True, text=True,
                           errors="surrogateescape", cwd=folder, timeout=120, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return "timed out after 120 s"
    want_out = open(base + ".out", errors="surrogateescape").read() * 2
    report = []
    if p.returncode != 0:
        report.append("exit code %d, expected 0" % p.returncode)
    if p.stdout != want_out:
        report.append("stdout:\n--- expected\n%s--- actual\n%s" % (want_out, p.stdout))
    if os.path.exists(base + ".err"):
        want_err = open(base + ".err", errors="surrogateescape").read() * 2
        got = "".join(line + "\n" for line in stderr_lines(p.stderr, folder))
        if got != want_err:
            report.append("stderr:\n--- expected\n%s--- actual\n%s" % (want_err, got))
    return "\n".join(report) or None


def main():
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    host, torvik, ctest, build, scratch = sys.argv[1:]
    host = os.path.abspath(host)
    torvik_dir = os.path.dirname(torvik)
    torvik_names = {"torvik", "torvik_graphstubs", "torvik_dbstubs"}
    jobs = int(os.environ.get("ORVIK_HOST_JOBS", "6"))
    seed = int(os.environ.get("ORVIK_HOST_SEED", str(int(time.time() // 86400))))
    repeats = int(os.environ.get("ORVIK_HOST_REPEATS", "60"))
    only = os.environ.get("ORVIK_HOST_ONLY")
    # A folder of this run's own: two runs at once never share one.
    scratch = os.path.join(scratch, str(os.getpid()))
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(os.path.join(scratch, "once"))

    tests, skipped = [], {}
    for t in ctest_tests(ctest, build):
        cmd = t.command
        if not any(os.path.basename(a) in torvik_names and os.path.dirname(a) == torvik_dir
                   for a in cmd[1:2]):
            continue  # a sweep of its own, not one program with expected files
        if only and not re.search(only, t.ctest_name):
            continue
        reason = excluded(t.ctest_name)
        if reason:
            skipped.setdefault(reason, []).append(t.ctest_name)
            continue
        tests.append(t)

    run_in_copy(tests, scratch)

    start = time.time()
    failures = []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for name, report in pool.map(lambda t: run_runner(t, host, torvik_names, scratch), tests):
            if report:
                failures.append((name, report))

        # The repeated runs: plain tests (lang-test) with no exit code of their own.
        plain = [t for t in tests if t.runner == "lang-test"
                 and not os.path.exists(t.command[2][:-3] + ".rc")
                 and not any(re.search(p, t.ctest_name) for p, _ in NOT_REPEATED)]
        rng = random.Random(seed)
        sample = sorted(rng.sample(plain, min(repeats, len(plain))), key=lambda t: t.ctest_name)
        jobs_list = [(t, m) for m in ("new", "fresh") for t in sample]
        for (t, m), report in zip(jobs_list,
                                  pool.map(lambda tm: run_repeated(tm[0], host, tm[1]),
                                           jobs_list)):
            if report:
                failures.append(("%s (twice, %s)" % (t.ctest_name, m), report))

    for name, report in sorted(failures):
        print("FAIL %s\n%s\n" % (name, report.rstrip().encode("utf-8", "replace").decode()))
    print("embedding host: %d tests run once, %d twice (seed %d), %d excluded, %d differ, "
          "%.0f s" % (len(tests), len(jobs_list), seed, sum(len(v) for v in skipped.values()),
                      len(failures), time.time() - start))
    for reason, names in sorted(skipped.items()):
        print("  excluded %d: %s" % (len(names), reason))
    if not failures:
        shutil.rmtree(scratch, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
