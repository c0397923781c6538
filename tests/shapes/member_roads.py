#!/usr/bin/env python3
"""Structure members in loops, the decoded runner against the words.

    member_roads.py TORVIK WORKDIR [SEED [COUNT]]

Generates 3 x COUNT (default 40) programs from SEED (default 178), each a loop
whose body is a random sequence of statements on structure members: updates
and stores of scalar and matrix members of a global structure, of a
structure local to a procedure and of a structure parameter; members that
turn from one number into a vector, an empty matrix or back; string members;
elements of a structure array; members through a pointer; members read alone
in sums, indexed, or given to a procedure that stores into the same member
while it runs; and (the second family, NUMBER_FORMS) matrix members that
hold one number read into plain variables, which are 1 x 1 matrices there,
with the orders of what each makes printed; and (the third, OP_FORMS) plain
arithmetic of one member into a plain variable, the shapes that the decoded
runner works in one entry, on members of every kind. Each program runs with the decoded form on and off
(ORVIK_DECODED=0, the words alone): both must print the same, and exit alike.
"""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from roads import both_roads, sweep_arguments  # noqa: E402

HEAD = """\
struct P { scalar a; matrix m; matrix n; string t; };
struct P g;
struct P arr;
struct P *pp;
arr = reshape(arr, 3, 1);
pp = &g;
g.a = 1; g.m = 0; g.n = 2; g.t = "";
arr[2].m = 0;
proc (1) = lent(v, k);
    local j;
    for j(1, k, 1);
        g.m = g.m + 1;
    endfor;
    retp(sumc(v) + k);
endp;
// The global g updated by its members while a structure parameter holds g.
proc (1) = peek(struct P r, n);
    local j, t;
    t = 0;
    for j(1, n, 1);
        g.m = g.m + j * 0.5;
        g.a = g.a - 1;
        t = t + r.a + sumc(r.m);
    endfor;
    retp(t);
endp;
proc (1) = inner(struct P r, n);
    local i, s, k;
    struct P w;
    s = 0;
    w.a = 0; w.m = 1; w.n = 0; w.t = "";
    for i(1, n, 1);
{LOCAL_BODY}
    endfor;
    retp(s + sumc(w.m) + w.a + w.n + strlen(w.t) + r.a + sumc(sumc(r.m)) + sumc(r.n));
endp;
"""

# Statements on a structure named by {v}; i is the loop variable, k = i % 4 + 1.
FORMS = [
    "{v}.m = {v}.m + i * {c};",
    "{v}.m = {v}.m - {c};",
    "{v}.n = {v}.n + 1;",
    "{v}.n = {v}.n * {c} + k;",
    "{v}.a = {v}.a * 0.5 + i % 7;",
    "{v}.m = k;",
    "{v}.n = {c};",
    "s = s + {v}.m;",
    "s = s + {v}.n * {c} - {v}.a;",
    "s = s + sumc({v}.m);",
    "if i % {p} == 0; {v}.m = seqa(1, 1, 3); endif;",
    "if i % {p} == 1; {v}.m = sumc({v}.m); endif;",
    "if i % {p} == 2; {v}.n = {{}}; endif;",
    "if i % {p} == 3; {v}.n = 5; endif;",
    "{v}.t = {v}.t $+ \"a\";",
    "if i % {p} == 0; {v}.t = \"\"; endif;",
    "s = s + {v}.m[1];",
    "{v}.m[1] = {v}.m[1] + 2;",
    "{v}.n = {v}.n + i % {p};",
    "{v}.m = {v}.m .* i;",
    "{v}.a = {v}.a - i;",
    "{v}.m = {v}.m * (i - {c});",
    "{v}.n = {v}.n * {c};",
    "{v}.a = {v}.a + (i % {p});",
    "if i % {p} == 1; {v}.n = miss(0, 0); endif;",
    "if i % {p} == 4; {v}.m = complex(1, 1); endif;",
]
GLOBAL_ONLY = [
    "arr[2].m = arr[2].m + i;",
    "s = s + arr[2].m;",
    "pp->n = pp->n + 1;",
    "s = s + pp->m;",
    "s = s + lent(g.m, 2);",
    "g.m = g.m + lent(g.n, 1);",
    "s = s + inner(g, 3);",
    "s = s + peek(g, 2);",
]


def statement(rng, v, extra):
    pool = FORMS + (extra if v == "g" else [])
    form = rng.choice(pool)
    return form.format(v=v, c=rng.choice(["0.5", "2", "1", "-1.5"]), p=rng.choice([3, 4, 5, 7]))


def program(rng):
    local_body = "\n".join("        " + statement(rng, rng.choice(["w", "r"]), [])
                           for _ in range(rng.randint(2, 6)))
    local_body = "        k = i % 4 + 1;\n" + local_body
    body = "\n".join("    " + statement(rng, "g", GLOBAL_ONLY) for _ in range(rng.randint(2, 7)))
    passes = rng.choice([5, 12, 30])
    return (HEAD.replace("{LOCAL_BODY}", local_body) +
            f"s = 0;\nfor i(1, {passes}, 1);\n    k = i % 4 + 1;\n{body}\nendfor;\n"
            "print s;\nprint g.a g.n g.t;\nprint g.m;\nprint arr[2].m;\n"
            f"print inner(g, {passes});\nprint g.m;\n")


# The second family: a matrix member that holds one number is a 1 x 1
# matrix wherever it is read, and so is what plain arithmetic makes of it;
# the programs mix such reads with plain variables u and v through the
# operators, compares, calls and stores into variables, members and
# elements, and print the orders (rows of getorders: 1 for a scalar, 2 for a
# matrix) of what they made, as they go (o) and at the end, at the top level
# on the global g and in a procedure on a local structure w and a
# structure parameter r.
NUMBER_HEAD = """\
struct P { scalar a; matrix m; matrix n; string t; };
struct P g;
g.a = 1; g.m = 0.5; g.n = 2; g.t = "t";
x = zeros(4, 1);
proc (1) = twice(z);
    retp(z * 2);
endp;
proc (1) = inner(struct P r, n);
    local i, k, u, v, o, x;
    struct P w;
    w.a = 0; w.m = 1; w.n = -2; w.t = "";
    u = 0; v = 0; o = 0; x = zeros(4, 1);
    for i(1, n, 1);
        k = i % 4 + 1;
{LOCAL_BODY}
    endfor;
    print "inner" rows(getorders(u)) rows(getorders(v)) o;
    print u;
    print v;
    print x';
    print w.m w.n w.a;
    print r.m r.n r.a;
    retp(rows(getorders(u)) + 10 * rows(getorders(v)));
endp;
"""

NUMBER_FORMS = [
    "u = {v}.m;",
    "v = {v}.n;",
    "u = {v}.n * {c};",
    "u = u + {v}.m;",
    "v = v - {v}.m;",
    "u = {v}.n - u;",
    "v = u + {v}.a;",
    "v = -{v}.m + {c};",
    "u = u .* {v}.n ./ {c};",
    "u = {v}.m % 3 + u;",
    "u = {v}.m / {c} + u;",
    "u = {c} - {v}.m * {v}.n;",
    "u = u * v;",
    "u = v + u;",
    "v = v + 1;",
    "u = {c};",
    "v = {v}.m == u;",
    "v = ({v}.m < {c}) + u;",
    "u = u - v * {v}.n;",
    "{v}.n = u + {v}.m;",
    "{v}.m = {v}.m + u;",
    "{v}.a = u + 1;",
    "u = twice(u) + {v}.m;",
    "x[k] = u + {v}.m;",
    "u = x[k] + {v}.m;",
    "o = o + rows(getorders(u)) * 10 + rows(getorders(v));",
]
# Forms that change what a member holds: a missing value, a signed zero, a
# plain number, a complex number, an empty matrix.
NUMBER_TURNS = [
    "if i % {p} == 0; {v}.m = miss(0, 0); endif;",
    "if i % {p} == 1; {v}.n = 0 * -1; endif;",
    "if i % {p} == 2; {v}.m = {c}; endif;",
    "if i % {p} == 3; {v}.n = complex(1, -1); endif;",
    "if i % {p} == 4; {v}.m = {{}}; endif;",
]


def number_statement(rng, v):
    form = rng.choice(NUMBER_TURNS if rng.random() < 0.1 else NUMBER_FORMS)
    return form.format(v=v, c=rng.choice(["0.5", "2", "-1.5", "3"]), p=rng.choice([3, 5, 7]))


def number_program(rng):
    local_body = "\n".join("        " + number_statement(rng, rng.choice(["w", "r"]))
                           for _ in range(rng.randint(2, 7)))
    body = "\n".join("    " + number_statement(rng, "g") for _ in range(rng.randint(2, 7)))
    passes = rng.choice([3, 8, 20])
    return (NUMBER_HEAD.replace("{LOCAL_BODY}", local_body) +
            f"u = 0; v = 0; o = 0;\nfor i(1, {passes}, 1);\n    k = i % 4 + 1;\n{body}\n"
            "endfor;\nprint rows(getorders(u)) rows(getorders(v)) o;\nprint u;\nprint v;\n"
            "print x';\nprint g.m g.n g.a;\n"
            f"o = inner(g, {passes});\nprint o rows(getorders(o));\n")


# The third family: plain arithmetic of one member into a plain variable
# (`u = u + w.m`, `u = u - w.m * 2`, `u = (u + w.m) * 2`, `v = w.n * 2`) with
# every operator, on a procedure's local structure w, a structure parameter
# r and the global g, inside a procedure (u and v locals) and at the top
# level (globals), where the member is a 1 x 1 matrix, a scalar, a member of
# a nested structure, of a structure array's element, a string, an empty
# matrix, a 2 x 1 matrix, a missing value or a complex number, and where the
# variable turns from a scalar into a matrix of one or two numbers and back;
# type() and the orders of what each makes are printed as the loop goes.
OP_HEAD = """\
struct Q { matrix x; scalar b; };
struct P { scalar a; matrix m; matrix n; string t; struct Q q; };
struct P g;
struct P arr;
arr = reshape(arr, 3, 1);
g.a = 1.5; g.m = 0.5; g.n = -2; g.t = "t"; g.q.x = 3; g.q.b = 4;
arr[2].m = 0.25;
gv = 0;
// A procedure that updates the global gv while its argument a may hold
// gv's own block (the words' store then hands the block to a).
proc (1) = bump_gv(a, n);
    local j;
    for j(1, n, 1);
        gv = gv + g.m;
        gv = gv - g.n * 2;
    endfor;
    retp(a + gv);
endp;
proc (1) = ops(struct P r, n);
    local i, k, u, v, o;
    struct P w;
    w.a = 0.5; w.m = 1; w.n = -0.5; w.t = "w"; w.q.x = 2; w.q.b = 1;
    u = 0; v = 0; o = 0;
    for i(1, n, 1);
        k = i % 4 + 1;
{LOCAL_BODY}
        o = o + rows(getorders(u)) * 10 + rows(getorders(v));
    endfor;
    print "ops" type(u) type(v) rows(getorders(u)) rows(getorders(v)) o rows(getorders(gv));
    print u;
    print v;
    print w.m w.n w.a;
    print r.m r.n r.a;
    retp(o);
endp;
"""
OP_MEMBERS = ["m", "m", "n", "n", "a", "q.x", "q.b"]
OP_OPERATORS = ["+", "-", ".*", "*"]
OP_FORMS = [
    "{t} = {t} {o} {s}.{m};",
    "{t} = {t} {o} {s}.{m};",
    "{t} = {t} {o} {s}.{m} {o2} {c};",
    "{t} = {t} {o} {s}.{m} {o2} {c};",
    "{t} = ({t} {o} {s}.{m}) {o2} {c};",
    "{t} = {s}.{m} {o} {c};",
    "{t} = {s}.{m} {o} {c};",
    "{t} = {t} {o} {c} {o2} {s}.{m};",
    "{t} = {t} {o} {s}.{m} {o2} k;",
    "{t} = {t} {o} {s}.{m} / {c};",
    "{t} = {t} {o} {s}.{m} % 3;",
]
# Turns of what a member or a variable holds.
OP_TURNS = [
    "if i % {p} == 0; {s}.m = miss(0, 0); endif;",
    "if i % {p} == 1; {s}.n = complex(1, -1); endif;",
    "if i % {p} == 2; {s}.m = {{}}; endif;",
    "if i % {p} == 3; {s}.n = seqa(1, 1, 2); endif;",
    "if i % {p} == 1; {s}.m = {c}; endif;",
    "if i % {p} == 2; {s}.n = 0 * -1; endif;",
    "if i % {p} == 0; {t} = 0; endif;",
    "if i % {p} == 1; {t} = {s}.m; endif;",
    "if i % {p} == 2; {t} = zeros(2, 1); endif;",
    "if i % {p} == 3; {t} = miss(0, 0); endif;",
    "if i % {p} == 4; {t} = {s}.t; endif;",
    "{t} = {t} + {s}.t;",
    "{t} = {t} + bump_gv(gv, 2);",
]


def op_statement(rng, structures, targets):
    turn = rng.random() < 0.12
    form = rng.choice(OP_TURNS if turn else OP_FORMS)
    if turn and form.endswith("+ {s}.t;") and rng.random() < 0.7:
        form = rng.choice(OP_FORMS)
    return form.format(t=rng.choice(targets), s=rng.choice(structures),
                       m=rng.choice(OP_MEMBERS), o=rng.choice(OP_OPERATORS),
                       o2=rng.choice(OP_OPERATORS), c=rng.choice(["0.5", "2", "-1.5", "0", "3"]),
                       p=rng.choice([3, 5, 7]))


def op_program(rng):
    local_body = "\n".join("        " + op_statement(rng, ["w", "w", "r", "g"], ["u", "v", "gv"])
                           for _ in range(rng.randint(2, 6)))
    body = "\n".join("    " + op_statement(rng, ["g", "g", "arr[2]"], ["u", "v"])
                     for _ in range(rng.randint(1, 4)))
    passes = rng.choice([3, 8, 20])
    return (OP_HEAD.replace("{LOCAL_BODY}", local_body) +
            f"u = 0; v = 0;\nfor i(1, {passes}, 1);\n    k = i % 4 + 1;\n{body}\nendfor;\n"
            "print type(u) type(v) rows(getorders(u)) rows(getorders(v));\nprint u;\nprint v;\n"
            f"print ops(g, {passes});\nprint g.m g.n g.a;\nprint gv;\n")


def main():
    arguments = sweep_arguments(__doc__)
    if arguments is None:
        return 2
    torvik, workdir, seed, count = arguments
    rng = random.Random(seed)
    failures = 0
    clean = 0
    for n in range(3 * count):
        # (The first count programs of the first family, then as many of
        # the second and of the third.)
        text = (program(rng) if n < count else
                number_program(rng) if n < 2 * count else op_program(rng))
        path = os.path.join(workdir, f"member_roads_{seed}_{n}.ov")
        ran_clean, agree = both_roads(torvik, path, text)
        clean += ran_clean
        failures += not agree
    print(f"{3 * count} programs from seed {seed}, {clean} ran without an error, "
          f"{failures} failures")
    # Most programs run to their end: an error stops the rest of a program.
    if clean < 3 * count // 2:
        print("FAIL too few programs ran to their end")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
