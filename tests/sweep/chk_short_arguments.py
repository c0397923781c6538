#!/usr/bin/env python3
"""Intrinsics of a fixed argument count called with one argument short,
where the value is assigned: the slot of the assignment's target lies
below the arguments and must not be taken for the first of them. Each
call is made three ways (assigned to a global, assigned to a procedure's
local, printed) with each argument left out in turn, on both code forms;
every one must end in error 105 "Bad expression or missing arguments".

Usage: chk_short_arguments.py TORVIK SCRATCH"""
import concurrent.futures
import os
import subprocess
import sys

sys.dont_write_bytecode = True

# (intrinsic, its full argument list, values defined before the call)
SETUP = "sparse matrix a;\na = densetosp({ 4 1 0, 1 3 1, 0 1 2 }, 0);\nb = { 1, 2, 3 };\n"
INTRINSICS = [
    ("conv", ["b", "{ 1, 1 }", "0", "0"]),
    ("spconjgradsol", ["a", "b", "1e-10", "0"]),
    ("spbiconjgradsol", ["a", "b", "1e-10", "0"]),
    ("speigv", ["a", "1", "0", "0", "0", "{ 2 }"]),
    ("band", ["{ 1 2, 2 1 }", "1"]),
    ("xhessp", ["&f", "b"]),
    ("rndmvn", ["2", "{ 0, 0 }", "{ 1 0, 0 1 }"]),
    ("rndmvt", ["2", "{ 1 0, 0 1 }", "4"]),
    ("rndwishart", ["2", "{ 1 0, 0 1 }", "4"]),
]
PROC_F = "proc (1) = f(x);\n    retp(sumc(x .* x));\nendp;\n"
WANT = "error G0105 : Bad expression or missing arguments"


def cases():
    for name, args in INTRINSICS:
        for drop in range(len(args)):
            call = f"{name}({', '.join(args[:drop] + args[drop + 1:])})"
            yield f"{name}_{drop}_global", f"{SETUP}{PROC_F}x = {{ 1, 2 }};\nx = {call};\n"
            yield f"{name}_{drop}_local", (f"{SETUP}{PROC_F}proc (0) = g();\n    local x;\n"
                                           f"    x = {{ 1, 2 }};\n    x = {call};\nendp;\ng();\n")
            yield f"{name}_{drop}_print", f"{SETUP}{PROC_F}print {call};\n"


def run(torvik, scratch, case):
    name, program = case
    path = os.path.join(scratch, name + ".ov")
    with open(path, "w") as f:
        f.write(program)
    bad = []
    for form in ("0", "1"):
        env = dict(os.environ, ORVIK_DECODED=form)
        r = subprocess.run([torvik, "-nb", "-b", path], capture_output=True, text=True,
                           errors="replace", stdin=subprocess.DEVNULL, timeout=60, env=env)
        errors = [line for line in r.stderr.splitlines() if line.startswith("error G")]
        if errors != [WANT]:
            bad.append(f"{name} (code form {form}): {errors!r}")
    return bad


def main():
    torvik = os.path.abspath(sys.argv[1])
    scratch = os.path.join(os.path.abspath(sys.argv[2]), "chk_short_arguments")
    os.makedirs(scratch, exist_ok=True)
    table = list(cases())
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        results = list(pool.map(lambda c: run(torvik, scratch, c), table))
    failures = [line for bad in results for line in bad]
    for line in failures:
        print(line)
    print(f"{len(table) - sum(1 for bad in results if bad)} of {len(table)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
