#!/usr/bin/env python3
"""Strings holding an escaped quote, on every road of a statement, generated.

A string literal may hold \\" and \\\\ (an escaped backslash, also right
before the closing quote): the compiler's text readers must not take an
escaped quote for the string's end, nor the quote after an escaped
backslash for an escaped one, and then read what follows as program text (a
comma, a bracket, a semicolon, "name = value", a comment opener). Each case
puts a string made of pieces of such characters around an escaped quote on
one road: an assignment, an argument of an intrinsic, a positional or
keyword argument of a procedure with keyword parameters, an index (of a
structure array too), an indexed assignment, a #define'd name after the
string, a condition, a concatenation, a single-line function, a loop, a
member, a local, a call statement, a thread block. Each program prints the
string and its length for each case, on the decoded runner and on the
words, and must print exactly the texts the script builds.

The cases are made from a seed (ORVIK_SWEEP_SEED, default 115); rounds run
until ORVIK_SWEEP_SECONDS (default 3) have passed, at least two.

Usage: escaped_quote_roads.py TORVIK SCRATCH"""
import os
import random
import shutil
import subprocess
import sys
import time

PIECES = [",", ")", "(", ";", "x = 1", "tol = 2", "]", "[", "/*", "*/", "@", "//", "{", "}",
          "a", " ", "\\\\", "\\\"", "==", "$+"]

PROLOGUE = """#define TWO 2
proc (1) = kw(a, tol = 1, name = "n");
    retp(name);
endp;
proc (1) = same(s);
    retp(s);
endp;
fn fs(s) = s $+ "";
struct sp { string s; };
struct sp sa2;
sa2 = reshape(sa2, 2, 1);
proc (1) = loc(x);
    local s;
    s = x;
    retp(s);
endp;
"""

# Each road: the statements that leave the case's string in v; S is the
# string literal.
ROADS = [
    ("assign", "v = S;"),
    ("intrinsic", "v = strsect(S, 1, 10000);"),
    ("positional", "v = same(S);"),
    ("keyword", "v = kw(1, name = S);"),
    ("keyword_first", "v = kw(1, name = S, tol = 3);"),
    ("keyword_positional", "v = kw(1, 2, S);"),
    ("index", 'q = S $| "z"; v = q[1];'),
    ("index_assign", 'q = "a" $| "b"; q[strlen(S) - strlen(S) + 2] = S; v = q[2];'),
    ("define", "ta2 = S $| S; v = ta2[strlen(S) - strlen(S) + TWO];"),
    ("condition", 'if S $== S; v = S; else; v = "no"; endif;'),
    ("concat", 'v = "" $+ S $+ "";'),
    ("fn", "v = fs(S);"),
    ("loop", 'for k(1, 2, 1); v = S; endfor;'),
    ("member", "struct sp p; p.s = S; v = p.s;"),
    ("struct_index", "sa2[strlen(S) - strlen(S) + 2].s = S; v = sa2[2 + strlen(S) - strlen(S)].s;"),
    ("local", "v = loc(S);"),
    ("call", 'call kw(1, name = S); v = kw(2, tol = 1, name = S);'),
    ("thread", 'ta = "" $| ""; threadfor k(1, 2, 1); ta[k] = S; threadendfor; v = ta[2];'),
]


def literal(text):
    return '"' + text + '"'


def value(text):
    """The string a literal's text stands for."""
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append(text[i + 1])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def case_text(rnd):
    before = "".join(rnd.choice(PIECES) for _ in range(rnd.randint(0, 3)))
    after = "".join(rnd.choice(PIECES) for _ in range(rnd.randint(1, 4)))
    return before + "\\\"" + after


def number(v):
    digits = len(str(abs(int(v))))
    return "%16.*f " % (8 - digits, v)


def program(rnd, road):
    name, template = road
    lines = [PROLOGUE]
    want = []
    for _ in range(6):
        t = case_text(rnd)
        lines.append(template.replace("S", literal(t)))
        lines.append("print v;\nprint strlen(v);")
        want.append(value(t))
        want.append(number(len(value(t))))
    return "\n".join(lines) + "\n", "\n".join(want) + "\n"


def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    rnd = random.Random(int(os.environ.get("ORVIK_SWEEP_SEED", "115")))
    seconds = float(os.environ.get("ORVIK_SWEEP_SECONDS", "3"))
    failures, runs, rounds = [], 0, 0
    start = time.monotonic()
    while rounds < 2 or time.monotonic() - start < seconds:
        rounds += 1
        for road in ROADS:
            text, want = program(rnd, road)
            path = os.path.join(scratch, "%s_%02d.ov" % (road[0], rounds))
            with open(path, "w") as f:
                f.write(text)
            bad = False
            for decoded in ("1", "0"):
                env = dict(os.environ, ORVIK_DECODED=decoded)
                p = subprocess.run([torvik, "-nb", "-b", path], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=env, stdin=subprocess.DEVNULL,
                                   timeout=60)
                runs += 1
                out = p.stdout.decode(errors="replace")
                if out != want:
                    bad = True
                    failures.append("%s (ORVIK_DECODED=%s):\nexpected:\n%s\ngot:\n%s\nstderr:\n%s"
                                    % (path, decoded, want, out,
                                       p.stderr.decode(errors="replace")[-600:]))
            if not bad:
                os.remove(path)
    print("%d runs, %d failed" % (runs, len(failures)))
    for f in failures[:6]:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
