#!/usr/bin/env python3
"""Structure members in loops, the decoded runner against the words.

    member_roads.py TORVIK WORKDIR [SEED [COUNT]]

Generates COUNT (default 40) programs from SEED (default 178), each a loop
whose body is a random sequence of statements on structure members: updates
and stores of scalar and matrix members of a global structure, of a
structure local to a procedure and of a structure parameter; members that
turn from one number into a vector, an empty matrix or back; string members;
elements of a structure array; members through a pointer; members read alone
in sums, indexed, or given to a procedure that stores into the same member
while it runs. Each program runs with the decoded form on and off
(ORVIK_DECODED=0, the words alone): both must print the same, and exit alike.
"""

import os
import random
import subprocess
import sys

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
]
GLOBAL_ONLY = [
    "arr[2].m = arr[2].m + i;",
    "s = s + arr[2].m;",
    "pp->n = pp->n + 1;",
    "s = s + pp->m;",
    "s = s + lent(g.m, 2);",
    "g.m = g.m + lent(g.n, 1);",
    "s = s + inner(g, 3);",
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


def run(torvik, path, decoded):
    env = dict(os.environ)
    env.pop("ORVIK_DECODED", None)
    if not decoded:
        env["ORVIK_DECODED"] = "0"
    p = subprocess.run([torvik, "-b", path], env=env, capture_output=True, text=True,
                       timeout=60)
    # The error lines on the standard error without the run's header.
    err = [line for line in p.stderr.splitlines() if "error" in line.lower()]
    return p.returncode, p.stdout, err


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    torvik, workdir = sys.argv[1:3]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 178
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 40
    os.makedirs(workdir, exist_ok=True)
    rng = random.Random(seed)
    failures = 0
    clean = 0
    for n in range(count):
        text = program(rng)
        path = os.path.join(workdir, f"member_roads_{seed}_{n}.ov")
        with open(path, "w") as f:
            f.write(text)
        on = run(torvik, path, True)
        off = run(torvik, path, False)
        clean += on[0] == 0 and not on[2]
        if on != off:
            failures += 1
            print(f"FAIL {path}: decoded {on!r}\n  words {off!r}")
    print(f"{count} programs from seed {seed}, {clean} ran without an error, "
          f"{failures} failures")
    # Most programs run to their end: an error stops the rest of a program.
    if clean < count // 2:
        print("FAIL too few programs ran to their end")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
