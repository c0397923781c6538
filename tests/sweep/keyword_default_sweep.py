#!/usr/bin/env python3
"""Keyword defaults of every literal form, left out at the call.

    keyword_default_sweep.py TORVIK WORKDIR [SEED [COUNT]]

A keyword parameter's default is stored as text in the literal forms that
the default checker accepts (numbers, strings with doubled or escaped
quotes, the missing value ".", brace lists of literals, calls whose
arguments are such values) and compiled at each call that leaves it out.
The generator draws defaults from that grammar, each beside the same value
written as an expression (the missing value as {.}, a doubled quote as
\\"). Each program defines procedures with the defaults, calls them without
the keyword arguments, and compares every value with the expression's: the
program prints one line per default, "1" when the two are equal. A default
is also given by name in a second call, which must replace it. Every program
runs on both roads; a line that is not "1", a compile message or a
difference between the roads fails the sweep.
"""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shapes"))
from roads import both_roads, run, sweep_arguments  # noqa: E402


def number(rng):
    """A number in the checker's forms and the same as an expression."""
    forms = [
        lambda: str(rng.randint(0, 999)),
        lambda: "%d.%d" % (rng.randint(0, 99), rng.randint(0, 99)),
        lambda: "%d." % rng.randint(0, 99),
        lambda: ".%d" % rng.randint(1, 99),
        lambda: "%de%d" % (rng.randint(1, 9), rng.randint(-5, 5)),
        lambda: "%d.%dE+%d" % (rng.randint(0, 9), rng.randint(0, 9), rng.randint(0, 3)),
    ]
    text = rng.choice(forms)()
    if rng.random() < 0.3:
        text = "-" + text
    return text, text


def string(rng):
    """A string literal: (the default's text, the expression's text)."""
    pieces = ["ab", " ", ".", ",", "}", "{", ")", "(", "=", ";", "x y", "0"]
    default, expr = '"', '"'
    for _ in range(rng.randint(0, 4)):
        k = rng.random()
        if k < 0.2:
            default += '""'
            expr += '\\"'
        elif k < 0.3:
            default += '\\"'
            expr += '\\"'
        else:
            p = rng.choice(pieces)
            default += p
            expr += p
    return default + '"', expr + '"'


def literal(rng):
    k = rng.random()
    if k < 0.15:
        return ".", "{.}"
    if k < 0.55:
        return number(rng)
    return string(rng)


def brace_list(rng):
    """A brace list of numbers and missing values, separated by blanks or
    commas (one row or one column)."""
    items = []
    for _ in range(rng.randint(0, 4)):
        if rng.random() < 0.25:
            items.append(".")
        else:
            items.append(number(rng)[0])
    if not items:
        return "{}", "{}"
    sep = rng.choice([" ", ", ", "  "])
    text = "{" + rng.choice(["", " "]) + sep.join(items) + rng.choice(["", " "]) + "}"
    return text, text


def call(rng):
    """A call of literals: (default, expression)."""
    k = rng.random()
    if k < 0.4:
        a, b, n = rng.randint(0, 9), rng.randint(1, 3), rng.randint(1, 4)
        return "seqa(%d, %d, %d)" % (a, b, n), "seqa(%d, %d, %d)" % (a, b, n)
    if k < 0.7:
        r, c = rng.randint(1, 3), rng.randint(1, 3)
        return "ones(%d,%d)" % (r, c), "ones(%d,%d)" % (r, c)
    d, e = string(rng)
    return "strlen(%s)" % d, "strlen(%s)" % e


def default(rng):
    k = rng.random()
    if k < 0.45:
        return literal(rng)
    if k < 0.75:
        return brace_list(rng)
    return call(rng)


def program(rng, index):
    """A program of a few procedures with drawn defaults; the expected
    output: a "1" line per default and per named replacement."""
    lines = [
        "proc (1) = same(a, b);",
        "    if type(a) != type(b); retp(0); endif;",
        "    if type(a) == 13; retp(a $== b); endif;",
        "    if rows(a) != rows(b) or cols(a) != cols(b); retp(0); endif;",
        "    if rows(a) * cols(a) == 0; retp(1); endif;",
        "    retp(sumc(sumc(missrv(a, -77.5) .== missrv(b, -77.5))) == rows(a) * cols(a));",
        "endp;",
    ]
    expected = 0
    for p in range(rng.randint(1, 3)):
        count = rng.randint(1, 4)
        drawn = [default(rng) for _ in range(count)]
        names = ["k%d_%d" % (p, i) for i in range(count)]
        header = ", ".join("%s = %s" % (n, d) for n, (d, _) in zip(names, drawn))
        lines.append("proc (0) = f%d(a, %s);" % (p, header))
        for n, (_, e) in zip(names, drawn):
            lines.append("    print same(%s, %s);" % (n, e))
            expected += 1
        lines.append("endp;")
        lines.append("f%d(1);" % p)
        # The last parameter given by name: the argument, not the default.
        last = names[-1]
        lines.append("proc (0) = g%d(a, %s);" % (p, header))
        lines.append("    print same(%s, 4.25);" % last)
        lines.append("endp;")
        lines.append("g%d(1, %s = 4.25);" % (p, last))
        expected += 1
    return "\n".join(lines) + "\n", "       1.0000000 \n" * expected


def main():
    args = sweep_arguments(__doc__)
    if args is None:
        return 2
    torvik, workdir, seed, count = args
    rng = random.Random(seed)
    failures = 0
    for i in range(count):
        text, expected = program(rng, i)
        path = os.path.join(workdir, "defaults_%d.ov" % i)
        ok, same = both_roads(torvik, path, text)
        rc, out, err = run(torvik, path, True)
        if not same or rc != 0 or err or out != expected:
            failures += 1
            print("FAIL %s (rc %d):\n%s\n--- printed\n%s--- errors\n%s" %
                  (path, rc, text, out, "\n".join(err)))
    print("%d programs, %d failed" % (count, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
