#!/usr/bin/env python3
"""The date arithmetic intrinsics over numbers that name no date or amount.

    date_numbers_sweep.py TORVIK WORKDIR

Each of timediffposix and timediffdt (in every unit they take),
timedeltaposix and timedeltadt (in every unit) and seqaposix and seqadt (of
two dates) is called with a missing value, a NaN or an infinity of either
sign in one of its numeric arguments, the others ordinary, each call a
program of its own, on both roads. A call may end with an engine error, or give a missing value or
an infinity; a finite number made from such an argument fails the sweep,
as does a difference between the roads.
"""

import concurrent.futures
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shapes"))
from roads import run, table_arguments  # noqa: E402

# Numbers that name no date or amount. (A finite amount, however large,
# steps to some date beyond the supported ones, and the difference of two
# finite numbers of seconds is a number.)
AWKWARD = ["miss(0, 0)", "0 / 0", "1e308 * 10", "-1e308 * 10"]
DIFF_UNITS = ["days", "hours", "minutes", "seconds", "milliseconds"]
STEP_UNITS = ["years", "months", "days", "hours", "minutes", "seconds", "milliseconds"]
# An ordinary value of each argument: a POSIX date, a calendar date, an
# amount.
POSIX, DT, AMOUNT = "86400", "20240131000000", "2"


def calls():
    for bad in AWKWARD:
        for unit in STEP_UNITS:
            yield f'timedeltaposix({POSIX}, {bad}, "{unit}")'
            yield f'timedeltadt({DT}, {bad}, "{unit}")'
            yield f'seqaposix({POSIX}, {bad}, "{unit}", 2)'
            yield f'seqadt({DT}, {bad}, "{unit}", 2)'
    for bad in AWKWARD:
        for unit in DIFF_UNITS:
            yield f'timediffposix({bad}, {POSIX}, "{unit}")'
            yield f'timediffposix({POSIX}, {bad}, "{unit}")'
            yield f'timediffdt({bad}, {DT}, "{unit}")'
            yield f'timediffdt({DT}, {bad}, "{unit}")'
        for unit in STEP_UNITS:
            yield f'timedeltaposix({bad}, {AMOUNT}, "{unit}")'
            yield f'timedeltadt({bad}, {AMOUNT}, "{unit}")'
            yield f'seqaposix({bad}, {AMOUNT}, "{unit}", 2)'


def one(torvik, workdir, k, call):
    path = os.path.join(workdir, f"date_numbers_{k}.ov")
    # Every element printed alone, with its missing code or its infinity
    # told apart from a number.
    with open(path, "w") as f:
        f.write(f"x = {call};\nx = vecr(x);\nfor i(1, rows(x), 1);\n"
                "    if ismiss(x[i]); print \"missing\";\n"
                "    elseif isinfnanmiss(x[i]); print \"infinite or nan\";\n"
                "    else; print \"number\"; endif;\nendfor;\n")
    return call, run(torvik, path, True), run(torvik, path, False)


def main():
    args = table_arguments(__doc__)
    if args is None:
        return 2
    torvik, workdir = args
    table = list(calls())
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        jobs = [pool.submit(one, torvik, workdir, k, c) for k, c in enumerate(table)]
        for job in jobs:
            call, on, off = job.result()
            if on != off:
                failures += 1
                print(f"FAIL {call}: decoded {on!r}\n  words {off!r}")
                continue
            # seqaposix and seqadt give the start as their first date.
            words = on[1].split()
            numbers = [i for i, w in enumerate(on[1].splitlines()) if w == "number"]
            if call.startswith("seqa") and (f"({POSIX}, " in call or f"({DT}, " in call):
                numbers = [i for i in numbers if i > 0]
            if not on[2] and numbers:
                failures += 1
                print(f"FAIL {call}: a number came out of it: {words}")
    print(f"{len(table)} calls, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
