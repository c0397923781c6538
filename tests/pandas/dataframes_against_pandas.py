#!/usr/bin/env python3
"""Joins, repeated rows and appends of dataframes checked against pandas.

Runs one Orvik program on small frames with torvik and compares what it
prints with pandas on the same frames: merge(how="left"/"inner") for the rows
of left and inner joins (in the left operand's order), duplicated() for
isrowunique, and concat of categoricals for the labels that dfappend merges.
Exits 77 (skipped) when pandas is not installed."""
import os
import subprocess
import sys
import tempfile

try:
    import pandas as pd
except ImportError:
    sys.exit(77)

TORVIK = sys.argv[1]

LEFT = [(1, 10), (2, 20), (3, 30), (2, 21), (5, 50), (1, 11)]
RIGHT = [(2, 200), (1, 100), (2, 201), (7, 700), (1, 101), (3, 300)]
ROWS = [(1, 2), (3, 4), (1, 2), (5, 6), (3, 4), (1, 3)]
COLOURS_A = ["y", "z", "y"]
COLOURS_B = ["x", "y", "w", "x"]


def matrix(rows):
    return "{ " + ", ".join(" ".join(str(x) for x in r) for r in rows) + " }"


def strings(texts):
    return " $| ".join('"%s"' % t for t in texts)


PROGRAM = f"""
L = asdf({matrix(LEFT)}, "k", "lv");
R = asdf({matrix(RIGHT)}, "k", "rv");
print "left";
print asmatrix(outerjoin(L, "k", R));
print "inner";
print asmatrix(outerjoin(L, "k", R, "k", "inner"));
print "unique";
print isrowunique({matrix(ROWS)});
a = asdf({strings(COLOURS_A)}, "c");
b = asdf({strings(COLOURS_B)}, "c");
print "append";
print getcollabelvalues(dfappend(a, b));
"""


def sections(text):
    out, name = {}, None
    for line in text.splitlines():
        words = line.split()
        if len(words) == 1 and words[0] in ("left", "inner", "unique", "append"):
            name = words[0]
            out[name] = []
        elif words and name:
            out[name].append(words)
    return out


def number(word):
    return None if word == "." else float(word)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "frames.ov")
        with open(path, "w") as f:
            f.write(PROGRAM)
        run = subprocess.run([TORVIK, "-nb", "-b", path], capture_output=True, text=True,
                             cwd=tmp, check=False)
    got = sections(run.stdout)
    failures = []

    left = pd.DataFrame(LEFT, columns=["k", "lv"])
    right = pd.DataFrame(RIGHT, columns=["k", "rv"])
    for how in ("left", "inner"):
        want = left.merge(right, on="k", how=how, sort=False)
        want_rows = [[float(r.k), float(r.lv), None if pd.isna(r.rv) else float(r.rv)]
                     for r in want.itertuples()]
        got_rows = [[number(w) for w in row] for row in got.get(how, [])]
        # pandas orders an inner join by key groups: the rows are compared as
        # a multiset there, and their left order is checked on its own (lv
        # names its left row).
        same = got_rows == want_rows if how == "left" else sorted(
            got_rows, key=str) == sorted(want_rows, key=str)
        order = [[lv for _, lv in LEFT].index(int(r[1])) for r in got_rows]
        if not same or order != sorted(order):
            failures.append(f"{how} join: got {got_rows}, pandas {want_rows}")

    want_unique = [0.0 if d else 1.0 for d in pd.DataFrame(ROWS).duplicated()]
    got_unique = [number(row[0]) for row in got.get("unique", [])]
    if got_unique != want_unique:
        failures.append(f"isrowunique: got {got_unique}, pandas {want_unique}")

    cat = pd.concat([pd.Series(COLOURS_A, dtype="category"),
                     pd.Series(COLOURS_B, dtype="category")], ignore_index=True)
    want_texts = [str(x) for x in cat]
    got_texts = [row[0] for row in got.get("append", [])]
    if got_texts != want_texts:
        failures.append(f"dfappend: got {got_texts}, pandas {want_texts}")

    for f in failures:
        print(f)
    if failures or run.returncode != 0:
        print(run.stdout)
        print(run.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
