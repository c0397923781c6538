#!/usr/bin/env python3
"""The language tests through the embedding host in a user's locale and time
zone: each program of tests/lang through run_host, as embed_host_corpus.py
runs them, with the host process's locale set to LOCALE before the engine
starts (setlocale(LC_ALL, LOCALE), as a windowed host takes the user's) and
TZ set to ZONE, against the same expected files. Numbers, names, case and
dates must come out as they do in the C locale and the zone the tests were
written in.

    locale_corpus.py RUN_HOST TORVIK CTEST BUILD_DIR SCRATCH --locale NAME --tz ZONE
                     [--sample N] [--seed S] [--only REGEX] [-j JOBS]

The tests that show the machine's local time (LOCAL_TIME) run in the zone
the suite runs in, under the locale still. --sample N runs a seeded sample of
N tests (the sanitizer trees). Exits 1 when any test differs, listing each
with its difference; 77 when this machine lacks the locale or the zone."""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import embed_host_corpus as host  # noqa: E402
from lang_corpus import LangTest, ctest_tests  # noqa: E402

# Tests whose expected output is the machine's local time of a fixed moment
# or of now, with the reason: in another zone they print another time by
# design. They run in the suite's own zone.
LOCAL_TIME = [
]


def local_time(name):
    return any(re.search(p, name) for p, _ in LOCAL_TIME)


def with_setting(test, locale, zone):
    """A copy of the test whose environment has the host's locale and, unless
    its output is local time or it sets a zone of its own, the zone."""
    props = dict(test.props)
    own_zone = any(item.startswith("TZ=") for item in props.get("ENVIRONMENT", []))
    settings = ["ORVIK_HOST_LOCALE=set:" + locale]
    if not own_zone and not local_time(test.ctest_name):
        settings.append("TZ=set:" + zone)
    props["ENVIRONMENT_MODIFICATION"] = list(props.get("ENVIRONMENT_MODIFICATION", [])) + settings
    return LangTest(test.name, test.prog, test.runner, list(test.command), props)


def machine_has(locale, zone):
    """True when setlocale knows the locale and tzdata the zone here."""
    probe = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    want = locale.lower().replace("utf-8", "utf8")
    return (want in (n.lower() for n in probe)
            and os.path.exists(os.path.join("/usr/share/zoneinfo", zone)))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("run_host")
    ap.add_argument("torvik")
    ap.add_argument("ctest")
    ap.add_argument("build")
    ap.add_argument("scratch")
    ap.add_argument("--locale", required=True)
    ap.add_argument("--tz", required=True)
    ap.add_argument("--sample", type=int, default=0)
    ap.add_argument("--seed", type=int, default=int(time.time() // 86400))
    ap.add_argument("--only")
    ap.add_argument("-j", "--jobs", type=int, default=6)
    args = ap.parse_args()
    if not machine_has(args.locale, args.tz):
        print("locale corpus: no locale %s or zone %s on this machine" % (args.locale, args.tz))
        return 77

    run_host = os.path.abspath(args.run_host)
    torvik_dir = os.path.dirname(os.path.abspath(args.torvik))
    torvik_names = {"torvik", "torvik_graphstubs", "torvik_dbstubs"}
    scratch = os.path.join(os.path.abspath(args.scratch), str(os.getpid()))
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(os.path.join(scratch, "once"))

    tests, skipped = [], {}
    for t in ctest_tests(args.ctest, args.build):
        cmd = t.command
        if not any(os.path.basename(a) in torvik_names and os.path.dirname(a) == torvik_dir
                   for a in cmd[1:2]):
            continue  # a sweep of its own, not one program with expected files
        if args.only and not re.search(args.only, t.ctest_name):
            continue
        reason = host.excluded(t.ctest_name)
        if reason:
            skipped.setdefault(reason, []).append(t.ctest_name)
            continue
        tests.append(t)
    if not tests:
        print("locale corpus: no language tests of %s found in %s" % (args.torvik, args.build))
        return 1
    if args.sample:
        rng = random.Random(args.seed)
        tests = sorted(rng.sample(tests, min(args.sample, len(tests))), key=lambda t: t.ctest_name)

    host.run_in_copy(tests, scratch)

    start = time.time()
    failures = []
    runs = [with_setting(t, args.locale, args.tz) for t in tests]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for name, report in pool.map(
                lambda t: host.run_runner(t, run_host, torvik_names, scratch), runs):
            if report:
                failures.append((name, report))

    for name, report in sorted(failures):
        print("FAIL %s\n%s\n" % (name, report.rstrip().encode("utf-8", "replace").decode()))
    in_zone = sum(1 for t in tests if not local_time(t.ctest_name))
    print("locale %s, zone %s: %d tests run (%d in the zone%s), %d excluded, %d differ, %.0f s"
          % (args.locale, args.tz, len(tests), in_zone,
             ", seed %d" % args.seed if args.sample else "",
             sum(len(v) for v in skipped.values()), len(failures), time.time() - start))
    for pattern, reason in LOCAL_TIME:
        print("  in the suite's zone: %s (%s)" % (pattern, reason))
    for reason, names in sorted(skipped.items()):
        print("  excluded %d: %s" % (len(names), reason))
    if not failures:
        shutil.rmtree(scratch, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
