#!/usr/bin/env python3
"""norm over vectors and matrices whose magnitudes lie near the ends of the
double range, against a reference that scales by the largest magnitude
(NumPy's singular values for the matrix 2-norm and nuclear norm): a norm that
is itself a representable number must not come back as +INF or 0 because the
powers of its elements overflow or vanish.

Seeded (ORVIK_SWEEP_SEED, default 178); every case runs in one program.

Usage: norm_range_sweep.py TORVIK SCRATCH"""
import math
import os
import random
import re
import subprocess
import sys

import numpy as np

EXPONENTS = [-305, -250, -160, -100, 0, 100, 160, 250, 305]
KINDS = ["1", "2", "3", "0.5", "2.5", '"fro"']
MATRIX_KINDS = ["1", "2", '"fro"', '"nuc"', "inf"]


def vector_reference(x, kind):
    a = [abs(v) for v in x]
    if kind == '"fro"':
        kind = "2"
    p = float(kind)
    m = max(a)
    if m == 0:
        return 0.0
    return m * math.fsum((v / m) ** p for v in a) ** (1 / p)


def matrix_reference(x, kind):
    a = np.array(x)
    if kind == "1":
        return float(np.max(np.sum(np.abs(a), axis=0)))
    if kind == "inf":
        return float(np.max(np.sum(np.abs(a), axis=1)))
    m = float(np.max(np.abs(a)))
    s = np.linalg.svd(a / m, compute_uv=False) * m
    if kind == "2":
        return float(s[0])
    if kind == '"nuc"':
        return float(np.sum(s))
    return m * float(np.sqrt(np.sum((a / m) ** 2)))


def literal(rows):
    return "{ " + ", ".join(" ".join(repr(v) for v in r) for r in rows) + " }"


def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    rng = random.Random(int(os.environ.get("ORVIK_SWEEP_SEED", "178")))
    cases = []
    for e in EXPONENTS:
        for n in (2, 5, 40, 41, 90):
            x = [rng.uniform(0.1, 9.9) * 10.0 ** e * rng.choice((1, -1)) for _ in range(n)]
            kind = rng.choice(KINDS)
            column = rng.random() < 0.5
            rows = [[v] for v in x] if column else [x]
            cases.append((literal(rows), kind, vector_reference(x, kind)))
        for shape in ((2, 2), (3, 5), (6, 4)):
            x = [[rng.uniform(0.1, 9.9) * 10.0 ** e for _ in range(shape[1])]
                 for _ in range(shape[0])]
            kind = rng.choice(MATRIX_KINDS)
            cases.append((literal(x), kind, matrix_reference(x, kind)))
    lines = ["inf = 1/0;", "format /re 25,16;"]
    for value, kind, _ in cases:
        lines.append(f"print norm({value}, {kind});")
    path = os.path.join(scratch, "norm_range.ov")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    out = subprocess.run([torvik, "-nb", "-b", path], capture_output=True, text=True,
                         cwd=scratch, timeout=120).stdout
    got = [t for t in out.split() if re.match(r"^[-+]?(\d|INF|\.)", t)]
    failures = 0
    if len(got) != len(cases):
        print(f"{len(got)} results for {len(cases)} cases:\n{out}")
        return 1
    for (value, kind, want), text in zip(cases, got):
        try:
            value_got = float(text.replace("+INF", "inf").replace("-INF", "-inf"))
        except ValueError:
            value_got = float("nan")
        if not (value_got == want or abs(value_got - want) <= 1e-12 * abs(want)):
            failures += 1
            if failures <= 20:
                print(f"norm({value[:60]}..., {kind}): {text}, expected {want!r}")
    print(f"{len(cases)} cases, {failures} differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
