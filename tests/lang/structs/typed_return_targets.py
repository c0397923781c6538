#!/usr/bin/env python3
"""An assignment's target takes a structure type only from the call whose
value it is assigned: a call of a procedure with a structure among its
typed returns that stands inside another call's arguments or inside an
index gives its value there, and the target keeps the kind of the value it
gets. Each shape of assignment (the structure call alone, as an argument of
a call returning a number, beside a structure variable in the same
statement, inside an index, and the same in a multiple assignment) is
written with each kind of target (a global, a procedure's local, a global in
a threadfor body, a global in a plain loop) and runs on both code forms; the
expected values are worked out here from what the procedures return.

Before, a structure call anywhere in the expression typed the target as a
structure: `q = mst(mkp(2)) + 1` was error 181, and in a threadfor body the
second compile of the statement left the first one's variable references
behind (internal error 100).

    typed_return_targets.py TORVIK SCRATCH_DIR
"""
import os
import subprocess
import sys

HEAD = """struct P { matrix v; };
proc (1) = mkp(i);
    struct P s;
    s.v = ones(2, 2) * i;
    retp(s);
endp;
proc (1) = mst(struct P s);
    retp(sumc(sumc(s.v)));
endp;
proc (2) = two(struct P s);
    retp(sumc(sumc(s.v)), 10);
endp;
struct P xs;
xs = mkp(5);
ix = { 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23 };
"""

# (name, statements assigning q (and w) from i, the values printed, the
# expected values as a function of i). mst(mkp(i)) is 4 i; mst(xs) is 20.
SHAPES = [
    ("alone", "s = mkp(i); q = mst(s);", "q", lambda i: [4 * i]),
    ("argument", "q = mst(mkp(i)) + 1;", "q", lambda i: [4 * i + 1]),
    ("beside_variable", "q = mst(mkp(i)) + mst(xs);", "q", lambda i: [4 * i + 20]),
    ("variable_first", "q = mst(xs) - mst(mkp(i));", "q", lambda i: [20 - 4 * i]),
    ("index", "q = ix[mst(mkp(i)) / 4];", "q", lambda i: [6 + i]),
    ("multiple", "{ q, w } = two(mkp(i));", "q + w", lambda i: [4 * i + 10]),
    ("multiple_beside", "{ q, w } = two(mkp(mst(xs) / 20 + i));", "q + w",
     lambda i: [4 * (i + 1) + 10]),
]

N = 4


def program(shape, target):
    name, statements, printed, _ = shape
    body = "\n".join("        " + s.strip() + ";" for s in statements.split(";") if s.strip())
    if target == "global":
        return (HEAD + "struct P s;\nr = zeros(%d, 1);\nfor i(1, %d, 1);\n%s\n    r[i] = %s;\nendfor;\n"
                "print r';\n" % (N, N, body, printed))
    if target == "local":
        return (HEAD + "proc (1) = fill(n);\n    local q, w, i, r;\n    struct P s;\n"
                "    r = zeros(n, 1);\n    for i(1, n, 1);\n%s\n        r[i] = %s;\n    endfor;\n"
                "    retp(r);\nendp;\nprint fill(%d)';\n" % (body, printed, N))
    if target == "threadfor":
        return (HEAD + "struct P s;\nr = zeros(%d, 1);\nthreadfor i(1, %d, 1);\n%s\n    r[i] = %s;\n"
                "threadendfor;\nprint r';\n" % (N, N, body, printed))
    raise ValueError(target)


def numbers(text):
    out = []
    for word in text.split():
        try:
            out.append(float(word))
        except ValueError:
            return None
    return out


def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    failures = cases = 0
    for shape in SHAPES:
        want = [v for i in range(1, N + 1) for v in shape[3](i)]
        for target in ("global", "local", "threadfor"):
            path = os.path.join(scratch, "%s_%s.ov" % (shape[0], target))
            with open(path, "w") as f:
                f.write(program(shape, target))
            for decoded in ("1", "0"):
                cases += 1
                env = dict(os.environ, ORVIK_DECODED=decoded)
                p = subprocess.run([torvik, "-nb", "-b", path], capture_output=True, text=True,
                                   cwd=scratch, env=env, timeout=60, stdin=subprocess.DEVNULL)
                got = numbers(p.stdout)
                if got != want or p.returncode != 0:
                    failures += 1
                    print("FAIL %s, %s target, decoded=%s: expected %s\n  stdout: %s\n  stderr: %s"
                          % (shape[0], target, decoded, want, p.stdout.strip()[:300],
                             " | ".join(line for line in p.stderr.splitlines()
                                        if line.startswith(("error", "\t")))[:300]))
    print("%d cases, %d failed" % (cases, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
