#!/usr/bin/env python3
"""Long runs of + and -, ~ and | compiled as chains, generated.

The compiler folds a run of like operators at one bracket level into one
step, keeping the + and - of the run in a list of a thousand entries. Each
case is an expression of a run of random length (around one, two and three
thousand operators, or any length up to four thousand) of random small whole
numbers and variables, with products, brackets and a nested run among its
terms, written where a program writes expressions: an assignment, a
procedure's return, a single-line function, a loop body, a matrix operand;
and a run of ~ or | of such a length. The programs run with + and - chained
(this folder's orvik.cfg) on the decoded runner and on the words, and each
must print the value that the script works out itself.

The cases are made from a seed (ORVIK_SWEEP_SEED, default 115); rounds run
until ORVIK_SWEEP_SECONDS (default 4) have passed, at least three.

Usage: long_chains.py TORVIK SCRATCH"""
import os
import random
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
VARS = {"a": 3, "b": -2, "c": 5}


def term(rnd, depth):
    """A term of a run: its text and its value."""
    k = rnd.randrange(16 if depth == 0 else 6)
    if k < 3:
        v = rnd.randint(0, 9)
        return str(v), v
    if k < 5:
        name = rnd.choice(sorted(VARS))
        return name, VARS[name]
    if k == 5:
        x, y = rnd.randint(1, 5), rnd.randint(1, 5)
        return "%d * %d" % (x, y), x * y
    if k < 15:
        v = rnd.randint(0, 9)
        return str(v), v
    text, value = run(rnd, rnd.randint(1, 6), depth + 1)
    return "(" + text + ")", value


def run(rnd, n, depth=0):
    """A run of n operators + and -: its text and its value."""
    text, value = term(rnd, depth)
    parts = [text]
    for _ in range(n):
        op = rnd.choice("+-")
        t, v = term(rnd, depth)
        parts.append(op + " " + t)
        value = value + v if op == "+" else value - v
    return " ".join(parts), value


def number(v):
    # The default print format of a whole number: eight significant digits.
    digits = len(str(abs(int(v))))
    if digits > 8:
        return "%16.7e " % v
    return "%16.*f " % (8 - digits, v)


def lengths(rnd):
    edge = rnd.choice([1000, 2000, 3000])
    return rnd.choice([edge - 2, edge - 1, edge, edge + 1, edge + 2, rnd.randint(1, 4000)])


def program(rnd):
    """A program of one case of each road, with what it must print."""
    lines = ["a = %d; b = %d; c = %d;" % (VARS["a"], VARS["b"], VARS["c"])]
    want = []
    t, v = run(rnd, lengths(rnd))
    lines.append("x = " + t + ";\nprint x;")
    want.append(number(v))
    t, v = run(rnd, lengths(rnd))
    lines.append("proc (1) = f(a);\n    retp(" + t + ");\nendp;\nprint f(%d);" % VARS["a"])
    want.append(number(v))
    t, v = run(rnd, lengths(rnd))
    lines.append("fn g(b) = " + t + ";\nprint g(%d);" % VARS["b"])
    want.append(number(v))
    t, v = run(rnd, lengths(rnd))
    lines.append("s = 0;\nfor i(1, 2, 1);\n    s = s + (" + t + ");\nendfor;\nprint s;")
    want.append(number(2 * v))
    t, v = run(rnd, lengths(rnd))
    lines.append("m = ones(2, 1) * (" + t + ");\nprint m';")
    want.append(number(v) + number(v))
    n = lengths(rnd)
    lines.append("h = " + " ~ ".join(["a"] * n) + ";\nprint cols(h) sumc(h');")
    want.append(number(n) + number(n * VARS["a"]))
    n = lengths(rnd)
    lines.append("w = " + " | ".join(["c"] * n) + ";\nprint rows(w) sumc(w);")
    want.append(number(n) + number(n * VARS["c"]))
    return "\n".join(lines) + "\n", "\n".join(want) + "\n"


def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    rnd = random.Random(int(os.environ.get("ORVIK_SWEEP_SEED", "115")))
    seconds = float(os.environ.get("ORVIK_SWEEP_SECONDS", "4"))
    env = dict(os.environ, ORVIK26_CFG=HERE)
    failures, rounds = [], 0
    start = time.monotonic()
    while rounds < 3 or time.monotonic() - start < seconds:
        rounds += 1
        text, want = program(rnd)
        path = os.path.join(scratch, "chain%03d.ov" % rounds)
        with open(path, "w") as f:
            f.write(text)
        for road in ("decoded", "words"):
            e = dict(env)
            if road == "words":
                e["ORVIK_DECODED"] = "0"
            p = subprocess.run([torvik, "-nb", "-b", path], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=e, stdin=subprocess.DEVNULL,
                               timeout=60)
            out = p.stdout.decode(errors="replace")
            if out != want:
                failures.append("%s on the %s:\nexpected:\n%s\ngot:\n%s\nstderr:\n%s"
                                % (path, road, want, out, p.stderr.decode(errors="replace")[-800:]))
        if not any(path in f for f in failures):
            os.remove(path)
    print("%d programs, %d failed runs" % (rounds, len(failures)))
    for f in failures[:6]:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
