#!/usr/bin/env python3
"""Writes cumsumc.out: what cumsumc.ov must print, computed with numpy from
the same data, in the layout of the language's print statement (one field of
16 characters and a blank per value, eight significant digits, "." for a
missing value, a blank line before a value of more than one row)."""
import math
import pathlib

import numpy as np

out = []


def num(v):
    v = float(v)
    if math.isnan(v):
        return "."
    if v == 0:
        return "0.0000000"
    e = math.floor(math.log10(abs(v)))
    if e >= 8:
        return f"{v:.7e}"
    return f"{v:.{7 - e}f}" + ("." if e == 7 else "")


def show(m):
    m = np.atleast_2d(m)
    if m.shape[0] > 1:
        out.append("")
    for r in m:
        out.append("".join(f"{num(x):>16} " for x in r))


def fixture(r, k):
    i = np.arange(1, r + 1)[:, None]
    j = np.arange(1, k + 1)[None, :]
    return ((i * 7 + j * 3) % 11 - 5) / 4


def cumsum(m):
    return np.cumsum(m, axis=0)


def from_start(m, y0):
    """y(1) = y0, y(t) = y(t - 1) + x(t): the running sum with its own start."""
    return cumsum(np.vstack([np.atleast_2d(y0), m[1:]]))


x = fixture(5, 3)
x[2, 1] = math.nan
show(cumsum(x))
w = fixture(5, 9)
w[4, 8] = math.nan
show(cumsum(w))
show(np.hstack([cumsum(x), cumsum(w)]))
show(from_start(w[:, :4], [100, -100, 0.5, -0.5]))
show(from_start(x, [1, 2, 3]))
re, im = w[:, :2], np.stack([x[:, 2], -x[:, 0]], axis=1)
show(np.hstack([cumsum(re), cumsum(im)]))
show(np.hstack([from_start(re, [1, 2]), from_start(im, [0, 0])]))
show(w[:1])
n = 100000
s = cumsum(np.arange(1, n + 1, dtype=float))
assert s[-1] == n * (n + 1) // 2
show([[s[n - 1], s[n // 2 - 1], s[0]]])
pathlib.Path(__file__).with_name("cumsumc.out").write_text("\n".join(out) + "\n")
