#!/usr/bin/env python3
"""indcv and indnv of texts in a dataframe's category column, against the
positions Python finds: for each text, the first row whose label it is, or a
missing value when it is no label; the texts as a string or a string array,
the dataframe as the haystack or (indcv) as the needle. The column holds the
labels' keys, so a lookup that compared the texts' bytes with the keys would
find nothing.

Seeded (ORVIK_SWEEP_SEED, default 1365); every case runs in one program.

Usage: category_lookup_sweep.py TORVIK SCRATCH"""
import os
import random
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from empty_operand_sweep import session  # noqa: E402

WORDS = ["red", "blue", "green", "teal", "ochre", "umber", "amber", "slate", "mauve", "coral",
         "ivory", "sepia", "jade", "plum"]


def sa(texts):
    return " $| ".join('"%s"' % t for t in texts)


def number(text):
    try:
        return float(text)
    except ValueError:
        return text  # an error's words: never an expected value


def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    rng = random.Random(int(os.environ.get("ORVIK_SWEEP_SEED", "1365")))
    commands, cases = [], []
    for k in range(40):
        labels = rng.sample(WORDS, rng.randint(1, 6))
        column = [rng.choice(labels) for _ in range(rng.randint(1, 9))]
        needles = [rng.choice(WORDS) for _ in range(rng.randint(1, 5))]
        make = "x = asdf(%s, \"c\");" % sa(column)
        n = sa(needles) if len(needles) > 1 else '"%s"' % needles[0]
        want = [column.index(t) + 1 if t in column else None for t in needles]
        for fn in ("indcv", "indnv"):
            cases.append(("%s(%s, x) with x of %s" % (fn, n, column), want))
            commands.append("%s print %s(%s, x);" % (make, fn, n))
        t = rng.choice(needles)
        cases.append(("indcv(x, \"%s\") with x of %s" % (t, column),
                      [1 if c == t else None for c in column]))
        commands.append("%s print indcv(x, \"%s\");" % (make, t))
    out = session(torvik, commands, True, scratch, timeout=120)
    got = {i: [None if t == "." else number(t) for line in lines for t in line.split()]
           for i, lines in out.items() if i is not None}
    failures = 0
    for i, (what, want) in enumerate(cases):
        if got.get(i) != [None if w is None else float(w) for w in want]:
            failures += 1
            if failures <= 20:
                print("%s: got %r, expected %r" % (what, got.get(i), want))
    print("%d cases, %d differ" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
