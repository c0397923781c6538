#!/usr/bin/env python3
"""Reference offsets of the chart jitter, from NumPy's own Mersenne Twister.

Usage: jitter_reference.py GROUP_ID COUNT H
Prints COUNT offsets in [-H, H), one a line: the generator is seeded with the
16-bit group id sign-extended to 32 bits, and each offset takes two outputs a
then b as u = (a + b * 2**32) / 2**64 (the largest double below 1 in place of
1), giving 2 H u - H.
"""
import sys

import numpy as np

group, count, h = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
seed = group & 0xFFFFFFFF
words = np.random.RandomState(seed).randint(0, 2**32, size=2 * count, dtype=np.uint32)
below_one = np.nextafter(1.0, 0.0)
for k in range(count):
    a, b = int(words[2 * k]), int(words[2 * k + 1])
    u = float(a + b * 2**32) / 2.0**64
    u = min(u, below_one)
    print(repr(2.0 * h * u - h))
