#!/usr/bin/env python3
"""Single-line functions defined in a procedure over the procedure's
arguments and locals of several kinds, read whole and through index
brackets: each function's value must equal the same expression written in
the procedure itself, in the procedure's body, in a loop, in a threadfor
body, through another single-line function of the procedure and inside the
arguments of a procedure call. A seeded draw of argument values; one
program for all of these. Then each function called from the main program,
where no call of p runs: a program apiece, each ending with error G0025
for the first local of p the function reads (never an internal error or a
value).

Usage: fn_outer_locals_table.py TORVIK SCRATCH"""
import os
import random
import re
import shutil
import subprocess
import sys

LOCALS = """  local b, sa, s, d, ar, i;
  sparse matrix sp;
  b = reshape(seqa(1, 1, 8), 4, 2) * 10;
  sa = "one" $| "two" $| "three" $| "four";
  s = "txt";
  d = setcolnames(b, "x" $| "y");
  ar = areshape(seqa(1, 1, 16), 4|2|2);
  sp = denseToSp({ 1 0 0 0, 0 2 0 0, 0 0 3 0, 0 0 0 4 }, 0);
"""

# Expressions of i over the argument a (a column of 4 elements) and the locals.
EXPRESSIONS = [
    "a[i]", "a[i] * b[i, 2]", "b[i, 1]", "b[i, .]", "b[., 1] + i", "b[i:i+1, .]",
    "b[seqa(1, 1, i), 2]", "b[a[i], 1]", "b[i, 1] + b[i, 2]", "rows(b[1:i, .])",
    "sa[i]", "sa[i] $+ s", "sa[a[i]]", "spToDense(sp[i, i])", "spToDense(sp[1:i, 1:i])",
    "arraytomat(ar[i, 1, .])", "arraytomat(ar[i, ., 2])", "d[i, \"y\"]", "d[., \"x\"] + i",
    "b' * a[i]", "s $+ \"\"",
]


# The names of p's argument and locals.
LOCAL_NAMES = ("a", "b", "sa", "s", "d", "ar", "i", "sp")

ROADS = ("body", "loop", "task", "through", "argument")


def definitions():
    lines = ["proc (1) = same(x);", "  retp(x);", "endp;", "proc (0) = p(a);", LOCALS]
    for k, e in enumerate(EXPRESSIONS):
        lines.append(f"  fn f{k}(i) = {e};")
        lines.append(f"  fn g{k}(i) = f{k}(i);")
    return lines


def program(values):
    lines = definitions()
    for k, e in enumerate(EXPRESSIONS):
        v = values[k]
        lines.append(f'  print "=body {k}"; print f{k}({v}); i = {v}; print "-"; print {e};')
        lines.append(f'  for j({v}, {v}, 1); print "=loop {k}"; print f{k}(j); print "-";'
                     f' i = j; print {e}; endfor;')
        lines.append(f'  threadfor j({v}, {v}, 1); print "=task {k}"; print f{k}(j); print "-";'
                     f' i = j; print {e}; threadendfor;')
        lines.append(f'  print "=through {k}"; print g{k}({v}); i = {v}; print "-"; print {e};')
        lines.append(f'  print "=argument {k}"; print same(f{k}({v})); i = {v}; print "-";'
                     f' print {e};')
    lines.append("endp;")
    lines.append("call p({ 2, 4, 1, 3 });")
    return "\n".join(lines) + "\n"


def main_program_calls(torvik, scratch):
    """Each function called from the main program: the failures."""
    failures = []
    for k, e in enumerate(EXPRESSIONS):
        path = os.path.join(scratch, f"main_call{k}.ov")
        with open(path, "w") as f:
            f.write("\n".join(definitions() + ["endp;", f"print f{k}(1);",
                                                'print "not reached";']) + "\n")
        p = subprocess.run([torvik, "-nb", "-nj", "-b", path], capture_output=True, text=True,
                           cwd=scratch, timeout=60, stdin=subprocess.DEVNULL)
        out = p.stdout + p.stderr
        # The first local of p that the expression reads, left to right.
        local = next(w for w in re.findall(r"[A-Za-z_]\w*", e) if w in LOCAL_NAMES)
        message = (f"error G0025 : Undefined symbol '{local}' (local of 'p' read by 'f{k}'; "
                   "'p' is not running)")
        if (message not in out or "Internal" in out
                or "not reached" in out or p.returncode != 0):
            failures.append(f"main calls f{k} ({e}): " +
                            " | ".join(out.strip().splitlines()[-6:]))
    return failures


def main():
    torvik, scratch = os.path.abspath(sys.argv[1]), sys.argv[2]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    rnd = random.Random(45)
    values = [rnd.randint(1, 3) for _ in EXPRESSIONS]
    path = os.path.join(scratch, "fn_outer.ov")
    with open(path, "w") as f:
        f.write(program(values))
    p = subprocess.run([torvik, "-nb", "-nj", "-b", path], capture_output=True, text=True,
                       cwd=scratch, timeout=120, stdin=subprocess.DEVNULL)
    out = p.stdout
    blocks = out.split("=")[1:]
    failures = []
    seen = 0
    for block in blocks:
        head, _, rest = block.partition("\n")
        got, sep, want = rest.partition("-\n")
        if not sep:
            failures.append(f"{head}: no reference value")
            continue
        seen += 1
        if got.strip() != want.strip():
            k = int(head.split()[1])
            failures.append(f"{head} ({EXPRESSIONS[k]}): function gave {got.strip()!r}, "
                            f"the procedure {want.strip()!r}")
    expected = len(ROADS) * len(EXPRESSIONS)
    if seen != expected:
        failures.append(f"{seen} of {expected} cases compared")
    if p.returncode != 0 or "error" in (p.stdout + p.stderr):
        failures.append("run: " + " | ".join((p.stdout + p.stderr).strip().splitlines()[-6:]))
    failures += main_program_calls(torvik, scratch)
    seen += len(EXPRESSIONS)
    for f in failures:
        print(f)
    print(f"{seen} cases, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
