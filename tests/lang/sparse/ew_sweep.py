#!/usr/bin/env python3
"""Element-wise operators with sparse operands, generated: every operator x
pair of broadcasting shapes x operand order x real or complex x contents
that hold zeros, infinities and NaNs. Beside them, the operations that
rearrange or scale one sparse matrix or join two: both transposes (' and
.'), joins by ~ and | of operands that fit, and products with a real or a
complex scalar on either side, each against the same operation on the
dense forms.

Each case makes two dense matrices a and b, their sparse forms sa and sb
(through spCreate, which keeps a NaN that denseToSp would drop), and checks
inside the program that the operator on sparse operands (sparse with
sparse, sparse with dense, dense with sparse) gives, in dense form, what the
operator gives on a and b, with an absent entry read as zero: missing values
and NaNs count as equal to each other, every other element must be the same
number (a complex quotient to its last bit). A shape that has one row or one column meets the other operand's
rows or columns. Complex operands stay finite: a real operand meets a
complex one as a complex copy, so an infinity times its zero imaginary part
is a NaN that the dense form (a scaling) does not make.

Half of the cases run at the program's top level, half inside a procedure
on sparse locals. Each program runs on the decoded runner and on the words
(ORVIK_DECODED=0) and must print only "done" on both.

The programs are made from a seed (ORVIK_SWEEP_SEED, default 178); rounds
run until ORVIK_SWEEP_SECONDS (default 3) have passed, at least one.

Usage: ew_sweep.py TORVIK SCRATCH"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shapes"))
from roads import timed_done_sweep  # noqa: E402

OPS = ["+", "-", ".*", "./", ".==", "./=", ".<", ".>", ".<=", ".>=", ".speq", ".spne",
       ".splt", ".spgt", ".sple", ".spge", "==", "/=", "<", ">", "<=", ">="]
# The sparse-result relations against their dense forms.
DENSE_OF = {".speq": ".==", ".spne": "./=", ".splt": ".<", ".spgt": ".>", ".sple": ".<=",
            ".spge": ".>="}
SHAPES = [(1, 1), (1, 4), (3, 1), (3, 4), (1, 3), (2, 1), (2, 3)]
FINITE = ["0", "0", "0", "1", "-2", "2.5"]
SPECIAL = ["1/0", "-(1/0)", "0/0", "miss(0, 0)"]

HEADER = """proc (1) = dn(x);
    if type(x) == 38; retp(spToDense(x)); endif;
    retp(x);
endp;
proc (0) = chk(nm, x, y);
    local d;
    d = dn(x);
    if rows(d) /= rows(y) or cols(d) /= cols(y); print nm "SHAPE"; retp; endif;
    // A complex quotient by a real divisor, taken as a complex one with a
    // zero imaginary part, may differ in its last bit.
    if not (((missrv(d, 12345) .== missrv(y, 12345)) .or
             (abs(d - y) .<= 1e-15 .* abs(y))) == 1);
        print nm "DIFF"; print d; print y;
    endif;
endp;
// spCreate over every position of a dense matrix.
proc (1) = sp(a);
    local r, c;
    r = vec(seqa(1, 1, rows(a)) .* ones(1, cols(a)));
    c = vec(ones(rows(a), 1) .* seqa(1, 1, cols(a))');
    retp(spCreate(rows(a), cols(a), vec(a), r, c));
endp;
sparse matrix sa;
sparse matrix sb;
"""


def matrix(rnd, r, c, cplx, finite=False):
    values = FINITE if cplx or finite else FINITE + SPECIAL
    rows = []
    for _ in range(r):
        row = []
        for _ in range(c):
            v = rnd.choice(values)
            if cplx and rnd.random() < 0.6:
                v = "complex(%s, %s)" % (v, rnd.choice(["0", "1", "-1.5"]))
            row.append("(%s)" % v)
        rows.append("(%s)" % " ~ ".join(row))
    return " | ".join(rows)


def conform(p, q):
    return all(x == y or x == 1 or y == 1 for x, y in zip(p, q))


# Transposes, joins and scalings: one sparse operand (or two that fit for
# a join) against the same operation on the dense forms.
REARRANGED = ["x'", "x.'", "x ~ y", "x | y", "x * k", "k * x", "x .* k", "k .* x"]
SCALARS = ["2", "-0.5", "(1+1i)", "(0-2i)"]


def rearranged(rnd, n, local):
    op = rnd.choice(REARRANGED)
    cplx = rnd.random() < 0.6
    p = rnd.choice(SHAPES)
    q = p
    if op == "x ~ y":
        q = (p[0], rnd.choice([1, 2, 4]))
    elif op == "x | y":
        q = (rnd.choice([1, 2, 3]), p[1])
    # A complex scale stays on finite values (an infinity times a zero
    # imaginary part is a NaN on one side only).
    k = rnd.choice(SCALARS)
    fin = cplx or "i" in k
    a = matrix(rnd, p[0], p[1], cplx, fin)
    b = matrix(rnd, q[0], q[1], cplx and rnd.random() < 0.7, fin)
    x, y = ("la", "lb") if local else ("sa", "sb")
    s = "la = sp(a); lb = sp(b);" if local else "sa = sp(a); sb = sp(b);"
    sparse = op.replace("x", x).replace("y", y).replace("k", k)
    dense = op.replace("x", "a").replace("y", "b").replace("k", k)
    return ["a = %s;" % a, "b = %s;" % b, s,
            'chk("%d %s", %s, %s);' % (n, op.replace("'", "t"), sparse, dense)]


def case(rnd, n, local):
    if rnd.random() < 0.25:
        return rearranged(rnd, n, local)
    while True:
        p, q = rnd.choice(SHAPES), rnd.choice(SHAPES)
        if conform(p, q):
            break
    cplx = rnd.random() < 0.3
    op = rnd.choice(OPS)
    form = rnd.choice(["ss", "sd", "ds"])
    a = matrix(rnd, p[0], p[1], cplx)
    b = matrix(rnd, q[0], q[1], cplx and rnd.random() < 0.7)
    left = ("la" if local else "sa") if form != "ds" else "a"
    right = ("lb" if local else "sb") if form != "sd" else "b"
    s = "la = sp(a); lb = sp(b);" if local else "sa = sp(a); sb = sp(b);"
    return ["a = %s;" % a, "b = %s;" % b, s,
            'chk("%d %s %s", %s %s %s, a %s b);' % (n, form, op, left, op, right,
                                                     DENSE_OF.get(op, op))]


def program(rnd, count):
    top, inner = [], []
    for n in range(count):
        local = rnd.random() < 0.5
        (inner if local else top).extend(case(rnd, n, local))
    text = HEADER + "\n".join(top) + "\n"
    text += "proc (0) = cases();\n    sparse matrix la;\n    sparse matrix lb;\n    local a, b;\n"
    text += "".join("    %s\n" % line for line in inner) + "endp;\ncases();\nprint \"done\";\n"
    return text



def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    rounds, failed = timed_done_sweep(torvik, scratch, "ew", 178, lambda rnd: program(rnd, 150))
    print("%d programs of 150 cases, %d failed" % (rounds, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
