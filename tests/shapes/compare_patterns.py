#!/usr/bin/env python3
"""The comparisons ==, eq, ./=, .ne, .!=, .>=, .ge, .> and .gt over every
pair of a table of bit patterns (quiet NaNs of either sign, NaNs whose top
16 bits are 0x7FF4 and 0x7FF0, the infinities, missing values of two codes,
signed zeros and numbers), under the three missing-value comparison modes
of sysstate case 27, on the roads a comparison takes: scalar globals, a
procedure's locals, the branch of an if with a constant on the right, and
1 x 2 matrices. Every result is held to a model of the rules written here,
on both roads (the decoded runner and the words).

The model: an element is missing when its top 16 bits, sign cleared, exceed
0x7FF0. A pair of two missing elements gives the mode's setting (== and
.>=: 1 in mode 1, else 0; ./=: 1 in mode 0, else 0); .> is 0 for them. Any
other pair: == holds when the patterns are identical or both are zeros,
./= is its negation, .>= and .> are the IEEE comparisons.

Usage: compare_patterns.py TORVIK WORKDIR"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from roads import run  # noqa: E402

PATTERNS = [
    "7FF8000000000000", "FFF8000000000000", "7FF4000000000001", "7FF0000000000001",
    "7FF0000000000000", "FFF0000000000000", "7FFFFFFF0000FFFF", "7FFFFFFF00000003",
    "3FF8000000000000", "8000000000000000", "0000000000000000", "BFF0000000000000",
]
# (mode, setting of a missing pair for == and .>=, the same for ./=)
MODES = [(1, 1, 0), (0, 0, 1), (2, 0, 0)]


def bits(h):
    return int(h, 16)


def value(h):
    return struct.unpack(">d", bytes.fromhex(h))[0]


def missing(h):
    return ((bits(h) >> 48) & 0x7FFF) > 0x7FF0


def same(a, b):
    zero = 0x7FFFFFFFFFFFFFFF
    return bits(a) == bits(b) or (bits(a) & zero == 0 and bits(b) & zero == 0)


def code(a, b, equal, unequal):
    """eq + 2 ne + 4 ge + 8 gt of the model for the pair."""
    both = missing(a) and missing(b)
    eq = equal if both else int(same(a, b))
    ne = unequal if both else int(not same(a, b))
    ge = equal if both else int(value(a) >= value(b))
    gt = int(value(a) > value(b))
    return eq + 2 * ne + 4 * ge + 8 * gt


HEAD = """\
p = {patterns};
proc (1) = code_text(c);
    retp(ftos(c, "%*.*lf ", 1, 0));
endp;
proc (1) = locals(x, y);
    local a, b;
    a = x;
    b = y;
    retp((a == b) + 2 * (a ./= b) + 4 * (a .>= b) + 8 * (a .> b));
endp;
"""

# One line a pattern b and mode: for each a of the table, five codes.
LINE = """\
s = "";
for i (1, rows(p), 1);
    a = p[i];
    b = {b};
    s = s $+ code_text((a == b) + 2 * (a ./= b) + 4 * (a .>= b) + 8 * (a .> b));
    s = s $+ code_text((a eq b) + 2 * (a .ne b) + 4 * (a .ge b) + 8 * (a .gt b) + 16 * (a .!= b));
    s = s $+ code_text(locals(a, b));
    r = 0;
    if a == {b};
        r = r + 1;
    endif;
    if a ./= {b};
        r = r + 2;
    endif;
    if a .>= {b};
        r = r + 4;
    endif;
    if a .> {b};
        r = r + 8;
    endif;
    s = s $+ code_text(r);
    m = (a ~ a) .>= (b ~ b);
    n = (a ~ a) ./= (b ~ b);
    q = (a ~ a) .> (b ~ b);
    s = s $+ code_text(m[2] + 2 * n[1] + 4 * q[2]) $+ "/";
endfor;
print s;
"""


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    torvik, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    text = [HEAD.format(patterns=" | ".join("0v" + h for h in PATTERNS))]
    expected = []
    for mode, equal, unequal in MODES:
        text.append(f"old = sysstate(27, {mode});\n")
        for b in PATTERNS:
            text.append(LINE.format(b="0v" + b))
            cells = []
            for a in PATTERNS:
                c = code(a, b, equal, unequal)
                eq, ne, ge, gt = c & 1, c >> 1 & 1, c >> 2 & 1, c >> 3 & 1
                words = c + 16 * ne
                matrix = ge + 2 * ne + 4 * gt
                cells.append(f"{c} {words} {c} {c} {matrix} /")
            expected.append("".join(cells))
    path = os.path.join(work, "compare_patterns.ov")
    with open(path, "w") as f:
        f.write("".join(text))
    failures = 0
    for decoded in (True, False):
        rc, out, err = run(torvik, path, decoded)
        got = [line.rstrip() for line in out.splitlines() if "/" in line]
        road = "decoded" if decoded else "words"
        if rc != 0 or err:
            print(f"FAIL {road}: exit {rc}, {err[:3]}")
            failures += 1
            continue
        for k, (g, e) in enumerate(zip(got, expected)):
            if g.replace(" /", "/") != e.replace(" /", "/").rstrip():
                mode = MODES[k // len(PATTERNS)][0]
                b = PATTERNS[k % len(PATTERNS)]
                print(f"FAIL {road}, mode {mode}, right operand {b}:\n  got      {g}\n"
                      f"  expected {e}")
                failures += 1
        if len(got) != len(expected):
            print(f"FAIL {road}: {len(got)} lines for {len(expected)}")
            failures += 1
    print(f"{len(expected) * len(PATTERNS)} pairs on 2 roads, {failures} failing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
