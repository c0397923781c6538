#!/usr/bin/env python3
"""The line of an error in a loop whose body is one accumulation or element
store, by torvik and by profrun, on both roads of the executer.

    profiled_loop_lines.py TORVIK PROFRUN WORKDIR

The decoded runner runs such a loop's passes in one go; a profiled run whose
profile keeps no records counts them so, its step's markers last, and a pass
that leaves for the words (a subscript past the matrix, here) must still
name the statement's own line, not the loop's endfor. Each program of the
table (body kinds x loop nests x what stands around the body, at the top
level and inside a procedure) fails on a line known by construction: every
run must end with exit code 0, print what stood before the loop and name
that line with error G0058.
"""

import itertools
import os
import re
import subprocess
import sys

# The failing statement, as a template over the subscripts (a matrix x of 2
# x 2, the inner loop running its subscript to 3), and the variable it
# accumulates into where it has one.
BODIES = [
    ("acc_plus", "s = s + x[i, j];"),
    ("acc_minus", "s = s - x[i, j];"),
    ("acc_scaled", "s = s + 2 * x[i, j];"),
    ("store", "x[i, j] = i - j;"),
    ("update", "x[i, j] = x[i, j] + 1;"),
]

# How the loops around it nest: the lines before the body and after it, the
# subscript i standing for a constant where there is no outer loop.
NESTS = [
    ("single", ["i = 1;", "for j (1, 3, 1);"], ["endfor;"]),
    ("nested", ["for i (1, 2, 1);", "    for j (1, 3, 1);"], ["    endfor;", "endfor;"]),
    ("nested_after", ["for i (1, 2, 1);", "    for j (1, 3, 1);"],
     ["    endfor;", "    s = s + 1;", "endfor;"]),
    ("third_level", ["for k (1, 1, 1);", "for i (1, 2, 1);", "for j (1, 3, 1);"],
     ["endfor;", "endfor;", "endfor;"]),
]

# Lines between the loop's head and the body (none, a comment, a blank).
BEFORE = [("plain", []), ("comment", ["// the body"]), ("blank", [""])]


def program(body, nest, before, in_proc):
    """(text, line of the failing statement)."""
    head, tail = nest[1], nest[2]
    lines = ["x = { 1 2, 3 4 };", "s = 0;", 'print "before";']
    if in_proc:
        lines = ["proc (1) = sumup(x);", "    local s, i, j, k;", "    s = 0;"]
    lines += head + before[1]
    at = len(lines) + 1
    lines.append("        " + body[1])
    lines += tail
    if in_proc:
        lines += ["    retp(s);", "endp;", "x = { 1 2, 3 4 };", 'print "before";', "print sumup(x);"]
    lines.append('print "not reached";')
    return "\n".join(lines) + "\n", at


def run(prog, path, decoded, profile):
    env = dict(os.environ)
    env.pop("ORVIK_DECODED", None)
    if not decoded:
        env["ORVIK_DECODED"] = "0"
    args = [prog, "-nb", "-b", path]
    if profile:
        args = [prog, "-profile-json", profile, "-nb", "-b", "-nj", path]
    p = subprocess.run(args, capture_output=True, text=True, env=env, timeout=60,
                       stdin=subprocess.DEVNULL, cwd=os.path.dirname(path))
    return p.returncode, p.stdout, p.stderr


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    torvik, profrun, workdir = (os.path.abspath(a) for a in sys.argv[1:4])
    os.makedirs(workdir, exist_ok=True)
    profile = os.path.join(os.path.abspath(workdir), "profile.json")
    cases = failed = 0
    for body, nest, before, in_proc in itertools.product(BODIES, NESTS, BEFORE, (False, True)):
        name = "%s_%s_%s%s" % (body[0], nest[0], before[0], "_proc" if in_proc else "")
        text, line = program(body, nest, before, in_proc)
        path = os.path.join(os.path.abspath(workdir), name + ".ov")
        with open(path, "w") as f:
            f.write(text)
        ok = True
        for (road, prog, prof), decoded in itertools.product(
                (("torvik", torvik, None), ("profrun", profrun, profile)), (True, False)):
            cases += 1
            rc, out, err = run(prog, path, decoded, prof)
            want = "error G0058 : Index out of range\n\t%s.ov, line %d" % (name, line)
            got = re.sub(r"\t/\S*/", "\t", err)
            if rc != 0 or "before" not in out or "not reached" in out or want not in got:
                ok = False
                failed += 1
                print("FAIL %s by %s (%s): exit %d, expected line %d\n%s" %
                      (name, road, "decoded" if decoded else "words", rc, line, err.strip()))
        if ok:
            os.remove(path)
    print("%d runs, %d failed" % (cases, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
