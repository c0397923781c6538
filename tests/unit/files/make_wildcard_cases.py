#!/usr/bin/env python3
"""Random patterns of '*', '?' and letters with random names, and whether
Python's fnmatch.fnmatchcase matches them: the reference that wildcard_match
is checked against (written to wildcard_cases.txt, one case a line:
expected, pattern, name separated by blanks; '-' stands for the empty text)."""
import fnmatch
import os
import random

rng = random.Random(20261227)
lines = []
for _ in range(3000):
    pattern = "".join(rng.choice("**?ab") for _ in range(rng.randint(0, 7)))
    name = "".join(rng.choice("ab") for _ in range(rng.randint(0, 9)))
    lines.append("%d %s %s" % (fnmatch.fnmatchcase(name, pattern), pattern or "-", name or "-"))
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "wildcard_cases.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
