#!/usr/bin/env python3
"""Slow reference model of L'Ecuyer's MRG32k3a with Python integers, written
from the published recurrences and constants.

    mrg32k3a.py SEED COUNT        the stream's seeding: first component
                                  (SEED mod m1, 1, 1), second (1, 1, 1)
    mrg32k3a.py state S COUNT     all six state words equal to S

Prints COUNT outputs z in 1 .. m1 (the number is z / (m1 + 1)), one per line.
"""
import sys

M1, M2 = 4294967087, 4294944443
A12, A13N, A21, A23N = 1403580, 810728, 527612, 1370589


def outputs(s1, s2, count):
    s1, s2 = list(s1), list(s2)
    out = []
    for _ in range(count):
        p1 = (A12 * s1[1] - A13N * s1[0]) % M1
        s1 = [s1[1], s1[2], p1]
        p2 = (A21 * s2[2] - A23N * s2[0]) % M2
        s2 = [s2[1], s2[2], p2]
        out.append(p1 - p2 if p1 > p2 else p1 - p2 + M1)
    return out


if __name__ == "__main__":
    if sys.argv[1] == "state":
        s = int(sys.argv[2])
        res = outputs([s] * 3, [s] * 3, int(sys.argv[3]))
    else:
        res = outputs([int(sys.argv[1]) % M1, 1, 1], [1, 1, 1], int(sys.argv[2]))
    for v in res:
        print(v)
