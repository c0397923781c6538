#!/usr/bin/env python3
"""Element stores into the empty matrix, the decoded runner against the words.

    empty_stores.py TORVIK WORKDIR

The empty matrix ({}) has no element: x[1] = v, x[1, 1] = v and their forms
with variable subscripts, in loops, by rows and by columns all end the
program with error G0152 "Variable not initialized", whatever holds the
empty matrix (a global, a local, a local never assigned, a procedure's
argument, a local copy of a global, a member of a structure, a threadfor
task's own variable) and whatever is stored (a constant, a variable, a
complex number, a text). The table of every such program runs with the
decoded form on and off (ORVIK_DECODED=0, the words alone): both must print
the same, exit alike and report G0152.

(x[1] = {7} with a brace literal on the right is the let statement's form
that defines x as a 1 x 1 matrix, and is not in the table.)
"""

import concurrent.futures
import itertools
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from roads import run, table_arguments  # noqa: E402

# Where the empty matrix is held: the statements before the procedure, the
# procedure's parameters, its statements before the store, the call's
# arguments. A holder without a procedure ("global", "member", "task") runs
# the store at the top level.
HOLDERS = {
    "global": "x = {};\n{store}\nprint x;\n",
    "member": "struct S { matrix x; };\nstruct S s;\ns.x = {};\n{member}\nprint s.x;\n",
    "task": "r = 0;\nthreadfor t(1, 1, 1);\n    x = {};\n    {store}\n    r = x;\nthreadendfor;\n"
            "print r;\n",
    "local": "proc (1) = f();\n    local x, k, i, j;\n    x = {};\n    {store}\n    retp(x);\nendp;\n"
             "print f();\n",
    "fresh": "proc (1) = f();\n    local x, k, i, j;\n    {store}\n    retp(x);\nendp;\nprint f();\n",
    "argument": "proc (1) = f(x);\n    local k, i, j;\n    {store}\n    retp(x);\nendp;\n"
                "print f({});\n",
    "copy": "g = {};\nproc (1) = f();\n    local x, k, i, j;\n    x = g;\n    {store}\n    retp(x);\n"
            "endp;\nprint f();\nprint g;\n",
}

STORES = {
    "one": "x[1] = V;",
    "two": "x[1, 1] = V;",
    "var_one": "k = 1; x[k] = V;",
    "var_two": "k = 1; x[k, k] = V;",
    "loop_one": "for i(1, 1, 1); x[i] = V; endfor;",
    "loop_two": "for i(1, 1, 1); for j(1, 1, 1); x[i, j] = V; endfor; endfor;",
    "row": "x[1, .] = V;",
    "column": "x[., 1] = V;",
}

VALUES = {"constant": "5", "variable": "w", "complex": "2+3i", "text": '"a"'}

# Cases the decoded runner is known to take wrongly, reported and not
# counted until mended (none now).
KNOWN = set()


def program(holder, store, value):
    body = STORES[store].replace("V", VALUES[value])
    member = body.replace("x[", "s.x[")
    text = HOLDERS[holder].replace("{store}", body).replace("{member}", member)
    return "w = 4;\n" + text


def one(torvik, workdir, case):
    path = os.path.join(workdir, "empty_stores_" + "_".join(case) + ".ov")
    with open(path, "w") as f:
        f.write(program(*case))
    return case, run(torvik, path, True), run(torvik, path, False)


def main():
    args = table_arguments(__doc__)
    if args is None:
        return 2
    torvik, workdir = args
    cases = list(itertools.product(HOLDERS, STORES, VALUES))
    failures = known = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for case, on, off in pool.map(lambda c: one(torvik, workdir, c), cases):
            refused = any("G0152" in line for line in off[2])
            if on == off and refused:
                if case in KNOWN:
                    print(f"NOTE {case} is right now: take it off KNOWN")
                continue
            if case in KNOWN:
                known += 1
                continue
            failures += 1
            print(f"FAIL {case}: decoded {on!r}\n  words {off!r}")
    print(f"{len(cases)} programs, {failures} failures, {known} known cases left out")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
