#!/usr/bin/env python3
"""Matrix members holding one number meeting texts of numbers, the decoded
runner against the words.

    member_text_mix.py TORVIK WORKDIR [SEED [COUNT]]

Generates COUNT (default 40) programs from SEED (default 178), each a loop of
random statements that mix a structure's 1 x 1 matrix members (read, updated,
stored into) with the 1 x 1 string arrays of ntos, $+ joins, strlen, the
several results of a call and plain variables, at the top level on globals
and in a procedure on a structure parameter and a local structure. Each
program prints its values with their orders (rows(getorders(x)): 1 for a
number, 2 for a 1 x 1 matrix) and runs with the decoded form on and off
(ORVIK_DECODED=0): both must print the same and exit alike.
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from roads import both_roads  # noqa: E402

if len(sys.argv) < 3:
    sys.exit("usage: member_text_mix.py TORVIK WORKDIR [SEED [COUNT]]")
T, WORK = sys.argv[1], sys.argv[2]
random.seed(int(sys.argv[3]) if len(sys.argv) > 3 else 178)
COUNT = int(sys.argv[4]) if len(sys.argv) > 4 else 40
os.makedirs(WORK, exist_ok=True)
NUMBERS = ["p.x", "q.x", "v", "i", "2", "strlen(ntos(i))", "strlen(t)", "p.n", "(-p.x)",
           "q.x * 0.5"]
TEXTS = ["ntos(i)", '"ab"', "t", "p.s", "sa[1]", "ntos(p.x)"]


def number_expression(depth=0):
    if depth > 1 or random.random() < 0.4:
        return random.choice(NUMBERS)
    op = random.choice(["+", "-", ".*", "*", "/", "%"])
    return "(%s %s %s)" % (number_expression(depth + 1), op, number_expression(depth + 1))


def text_expression(depth=0):
    if depth > 1 or random.random() < 0.4:
        return random.choice(TEXTS)
    return "(%s $+ %s)" % (text_expression(depth + 1), text_expression(depth + 1))


def statement():
    r = random.random()
    if r < 0.3:
        return "v = %s;" % number_expression()
    if r < 0.5:
        return "t = %s;" % text_expression()
    if r < 0.65:
        return "p.x = %s;" % number_expression()
    if r < 0.72:
        return "q.x = q.x + %s;" % number_expression()
    if r < 0.8:
        return "w = %s $+ %s;" % (text_expression(), random.choice(NUMBERS))
    if r < 0.9:
        return "{ a1, t } = two(%s, %s);" % (number_expression(), text_expression())
    return "v = v + p.x; c = c + strlen(t) + q.x;"


fails = 0
ok = 0
for k in range(COUNT):
    b = "\n        ".join(statement() for _ in range(6))
    prog='''struct pt { matrix x; matrix n; string s; };
struct pt p; p.x = 3; p.n = 0; p.s = "s";
struct pt q; q.x = 0.5; q.n = 1; q.s = "r";
sa = "k" $| "m"; v = 1; t = "z"; c = 0; w = ""; a1 = 0;
proc (2) = two(a, b); retp(a, b); endp;
proc (0) = showall();
    print v; print rows(getorders(v)); print t; print c; print rows(getorders(c)); print p.x; print rows(getorders(p.x)); print q.x; print rows(getorders(q.x)); print w; print a1;
endp;
for i(1, 4, 1);
        %s
endfor;
showall();
proc (0) = inproc(struct pt p);
    local v, t, c, w, i, sa, a1; struct pt q; q.x = 0.5; q.n = 1; q.s = "r";
    sa = "k" $| "m"; v = 1; t = "z"; c = 0; w = ""; a1 = 0;
    for i(1, 4, 1);
        %s
    endfor;
    print v; print rows(getorders(v)); print t; print c; print rows(getorders(c)); print p.x; print rows(getorders(p.x)); print q.x; print rows(getorders(q.x)); print w; print a1;
endp;
inproc(p);
'''%(b,b)
    path = os.path.join(WORK, 'mix%d.ov' % k)
    ran_clean, agree = both_roads(T, path, prog)
    ok += ran_clean
    fails += not agree
print('%d programs, %d ran without an error, %d failures' % (COUNT, ok, fails))
sys.exit(1 if fails or ok < COUNT // 2 else 0)
