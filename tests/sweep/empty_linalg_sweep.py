#!/usr/bin/env python3
"""The linear-algebra and decomposition intrinsics with the empty matrix {}.

    empty_linalg_sweep.py TORVIK WORKDIR

The empty matrix is one placeholder element under the empty flag; it is no
matrix to invert, factor or decompose. Every intrinsic of the family, given
{} as its matrix operand (and, for the two-matrix forms, beside an ordinary
operand), must either refuse it with an engine error (a number and its text)
or give back empty matrices in every result; the few whose one-element rule
makes a missing value of it (det, norm, linsolve) must give that missing
value. A result that is an ordinary matrix, a number or a unit matrix made
from the placeholder is a silent wrong result. Each case is one command of an
interactive torvik session, run on both roads (ORVIK_DECODED=0 runs the
words); the roads must agree.
"""
import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from empty_operand_sweep import session  # noqa: E402  (one interactive session a road)

# (call producing the results, the result names, what is allowed):
#   "empty" - an engine error, or every result the empty matrix;
#   "missing" - an engine error, or a one-element missing value.
CASES = [
    ("a = inv(x)", "a", "empty"),
    ("a = invpd(x)", "a", "empty"),
    ("a = invswp(x)", "a", "empty"),
    ("a = chol(x)", "a", "empty"),
    ("a = solpd(x, x)", "a", "empty"),
    ("a = solpd(eye(2), x)", "a", "empty"),
    ("a = solpd(x, eye(2))", "a", "empty"),
    ("{ a, b } = ldl(x)", "a b", "empty"),
    ("a = ldlp(x)", "a", "empty"),
    ("a = ldlsol(x, x)", "a", "empty"),
    ("{ a, b } = lu(x)", "a b", "empty"),
    ("a = crout(x)", "a", "empty"),
    ("a = croutp(x)", "a", "empty"),
    ("{ a, b } = qr_new(x)", "a b", "empty"),
    ("a = olsqr(x, x)", "a", "empty"),
    ("a = olsqr2(x, x)", "a", "empty"),
    ("a = svdsol(x, x)", "a", "empty"),
    ("a = cholsol(x, x)", "a", "empty"),
    ("a = cholup(x, x)", "a", "empty"),
    ("a = choldn(x, x)", "a", "empty"),
    ("a = ltrisol(x, x)", "a", "empty"),
    ("a = utrisol(x, x)", "a", "empty"),
    ("a = lusol(x, x, x)", "a", "empty"),
    ("a = bandchol(x)", "a", "empty"),
    ("a = x / x", "a", "empty"),
    ("a = svds(x)", "a", "empty"),
    ("{ a, b, c } = svdusv(x)", "a b c", "empty"),
    ("{ a, b, c } = svdcusv(x)", "a b c", "empty"),
    ("{ a, b, c } = lapsvdcusv(x)", "a b c", "empty"),
    ("a = eig(x)", "a", "empty"),
    ("{ a, b } = eigv(x)", "a b", "empty"),
    ("a = eigh(x)", "a", "empty"),
    ("{ a, b } = eighv(x)", "a b", "empty"),
    ("{ a, b } = schur(x)", "a b", "empty"),
    ("{ a, b } = hess(x)", "a b", "empty"),
    ("{ a, b } = balance(x)", "a b", "empty"),
    ("a = sylvester(x, x, x)", "a", "empty"),
    ("{ a, b, c, d } = qz(x, x)", "a b c d", "empty"),
    ("{ a, b, c, d } = qz(x, eye(1))", "a b c d", "empty"),
    ("{ a, b, c, d } = qz(eye(1), x)", "a b c d", "empty"),
    ("{ a, b, c, d } = lapgschur(x, x)", "a b c d", "empty"),
    ("{ a, b, c, d } = lapgschur(x, eye(1))", "a b c d", "empty"),
    ("a = lapeighi(x, 1, 1, 0)", "a", "empty"),
    ("{ a, b } = lapeighvi(x, 1, 1, 0)", "a b", "empty"),
    ("a = lapeighb(x, -10, 10, 0)", "a", "empty"),
    ("{ a, b } = lapeighvb(x, -10, 10, 0)", "a b", "empty"),
    ("{ a, b } = lapgeig(x, x)", "a b", "empty"),
    ("{ a, b, c, d } = lapgeigv(x, x)", "a b c d", "empty"),
    ("a = lapgeigh(x, x)", "a", "empty"),
    ("a = lapgeigh(eye(1), x)", "a", "empty"),
    ("{ a, b } = lapgeighv(x, x)", "a b", "empty"),
    ("a = det(x)", "a", "missing"),
    ("a = norm(x, 2)", "a", "missing"),
    ("a = linsolve(x, x)", "a", "missing"),
]


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    torvik, workdir = sys.argv[1], sys.argv[2]
    os.makedirs(workdir, exist_ok=True)
    commands = []
    for call, names, _ in CASES:
        # One line per result: its emptiness, its shape and whether its
        # first element is a missing value.
        shows = "; ".join('print "R" isempty(%s) rows(%s) cols(%s) scalmiss(%s[1, 1])' %
                          (n, n, n, n) for n in names.split())
        commands.append("x = {}; %s; %s" % (call, shows))
    runs = [session(torvik, commands, d, workdir, timeout=120) for d in (True, False)]
    failures = refused = 0
    for i, (call, names, allowed) in enumerate(CASES):
        got = runs[0].get(i, [])
        if got != runs[1].get(i, []):
            failures += 1
            print("FAIL %s: the roads differ\n  %r\n  %r" % (call, got, runs[1].get(i, [])))
            continue
        if any(re.match(r"^error G\d{4} : \S", g) for g in got):
            refused += 1
            continue
        results = [g for g in got if g.startswith("R")]
        ok = len(results) == len(names.split()) and len(results) == len(got)
        for r in results if ok else []:
            empty, rows, cols, missing = (float(v) for v in re.findall(r"[-0-9.]+", r)[:4])
            if allowed == "empty":
                ok = ok and empty == 1 and rows == 0 and cols == 0
            else:
                ok = ok and missing == 1 and (empty == 1 or rows * cols == 1)
        if not ok:
            failures += 1
            print("FAIL %s with x = {} (%s): %r" % (call, allowed, got))
    print("%d cases on two roads (%d refused with an error), %d failed" %
          (len(CASES), refused, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
