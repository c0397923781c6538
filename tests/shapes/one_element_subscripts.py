#!/usr/bin/env python3
"""One element read by a subscript that is a one-element matrix reads what
the same number as a scalar subscript reads, for every kind of holder.

    one_element_subscripts.py TORVIK WORKDIR

A table of holders (dataframe rows and columns of numbers, of categories
and of dates, string arrays, plain, complex and sparse vectors, arrays of
one long dimension) and of the forms a one-element matrix subscript comes
in (written in braces, a variable, made by an operator on a matrix, the
element of a matrix): each holder's element is printed through a scalar
variable subscript and through every matrix form, each print followed by
its column names where the holder has them, and the runs must print the
same, on both roads.
"""

import os
import sys

# The shared helpers are imported without leaving compiled files beside them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from roads import run, table_arguments  # noqa: E402

HOLDERS = [
    ("rowdf", 'rowdf = asdf({ 7 8 9 }, "p", "q", "r");', True),
    ("coldf", 'coldf = asdf({ 7, 8, 9 }, "v");', True),
    ("catdf", 'catdf = asdf("k1" $| "m1" $| "k1", "c1");', True),
    ("datedf", 'datedf = asDate("2024-01-0" $+ ("1" $| "2" $| "3"), "%Y-%m-%d");', True),
    ("sa", 'sa = "a" $| "b" $| "c";', False),
    ("v", "v = { 4, 5, 6 };", False),
    ("cv", "cv = complex({ 1, 2, 3 }, { 4, 5, 6 });", False),
    ("sp", "sp = densetosp({ 0 2 0 }, 0);", False),
    ("a1", "a1 = areshape(seqa(1, 1, 3), 3|1|1);", False),
]

# Each form names the matrix that holds 2, made before the reads.
FORMS = [
    ("{ 2 }", ""),
    ("m", "m = { 2 };"),
    ("m6 % 4", "m6 = { 6 };"),
    ("mm + 0", "mm = { 2 };"),
    ("big[2]", "big = { 1, 2, 3 };"),
]


def program(name, setup, with_names, subscript, before):
    read = "%s[%s]" % (name, subscript)
    lines = [setup, before, "print %s;" % read]
    if with_names:
        lines.append("print getcolnames(%s);" % read)
    if name == "catdf":
        lines.append('print %s $+ "";' % read)
    return "\n".join(line for line in lines if line) + "\n"


def main():
    args = table_arguments(__doc__)
    if args is None:
        return 2
    torvik, workdir = args
    cases = failures = 0
    for name, setup, with_names in HOLDERS:
        path = os.path.join(workdir, "%s_scalar.ov" % name)
        with open(path, "w") as f:
            f.write(program(name, setup, with_names, "i", "i = 2;"))
        for decoded in (True, False):
            want = run(torvik, path, decoded)
            for subscript, before in FORMS:
                cases += 1
                mpath = os.path.join(workdir, "%s_matrix.ov" % name)
                with open(mpath, "w") as f:
                    f.write(program(name, setup, with_names, subscript, before))
                got = run(torvik, mpath, decoded)
                if got != want:
                    failures += 1
                    print("FAIL %s[%s] (%s): scalar %r\n  matrix %r" %
                          (name, subscript, "decoded" if decoded else "words", want, got))
    print("%d cases, %d differ" % (cases, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
