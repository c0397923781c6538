#!/usr/bin/env python3
"""Writes transform.out: what transform.ov must print, computed with numpy
and the standard library's datetime from the same data, in the layout of the
language's print statement (one field of 16 characters and a blank per
value, eight significant digits, "." for a missing value, a blank line
before a value of more than one row)."""
import datetime
import math
import pathlib

import numpy as np

NA = math.nan
out = []


def num(v):
    if isinstance(v, str):
        return v
    if v is None or (isinstance(v, float) and math.isnan(v)):
        return "."
    v = float(v)
    if v == 0:
        return "0.0000000"
    e = math.floor(math.log10(abs(v)))
    if e >= 8:
        return f"{v:.7e}"
    return f"{v:.{7 - e}f}" + ("." if e == 7 else "")


def show(rows, header=None):
    """rows: a list of rows (lists of numbers or texts)."""
    if len(rows) > 1 or header:
        out.append("")
    if header:
        out.append("".join(f"{h:>16} " for h in header))
    for r in rows:
        out.append("".join(f"{num(x):>16} " for x in r))


def cols(*columns):
    return [list(r) for r in zip(*columns)]


def lag(x, n):
    x = np.asarray(x, float)
    y = np.full(len(x), NA)
    if n == 0:
        return x.copy()
    if 0 < n < len(x):
        y[n:] = x[:-n]
    elif n < 0 and -n < len(x):
        y[:n] = x[-n:]
    return y


def movingave(x, d):
    x = np.asarray(x, float)
    y = np.full(len(x), NA)
    for t in range(d - 1, len(x)):
        y[t] = np.mean(x[t - d + 1:t + 1])
    return y


def impute(x, method):
    x = np.asarray(x, float)
    gap = np.isnan(x)
    y = x.copy()
    if gap.all() or not gap.any():
        return y
    known = x[~gap]
    if method == "mean":
        y[gap] = known.mean()
    elif method == "median":
        y[gap] = np.median(known)
    elif method == "mode":
        u, c = np.unique(known, return_counts=True)
        y[gap] = u[np.argmax(c)]
    elif method == "ffill":
        for t in range(1, len(y)):
            if np.isnan(y[t]):
                y[t] = y[t - 1]
    elif method == "bfill":
        for t in range(len(y) - 2, -1, -1):
            if np.isnan(y[t]):
                y[t] = y[t + 1]
    return y


v = np.array([3, 1.5, NA, 4, 4, -2, NA, 10])
show(cols(lag(v, 1), lag(v, 2), lag(v, -3), lag(v, 0), lag(v, 8), lag(v, -9)))
show([list(np.cumsum(v))])
show(cols(np.cumsum(v[0:2]), np.cumsum(v[3:5]), movingave(v[0:2], 1)))
show(cols(movingave(v, 2), movingave(v, 3)))
show([list(movingave(v, 9))])
show(cols(*(impute(v, m) for m in ("mean", "median", "mode", "ffill", "bfill"))))
g = np.concatenate([[NA], v[0:7]])
show(cols(impute(g, "ffill"), impute(g, "bfill")))

# The dataframe: n, when (seconds since 1970, UTC) and the category grp,
# whose keys follow the byte order of its labels (" a" 0, "b" 1).
texts = ["2024-01-01 00:00:00", "2024-03-31 23:59:58", "2023-12-31 12:30:05", "2021-01-03 06:07:08"]
stamps = [datetime.datetime.strptime(t, "%Y-%m-%d %H:%M:%S").replace(tzinfo=datetime.timezone.utc)
          for t in texts]
when = np.array([s.timestamp() for s in stamps])
labels = [" a", "b"]
grp_texts = ["b", " a", "b", " a"]
grp = np.array([labels.index(t) for t in grp_texts], float)
n = np.array([1, NA, 3, 8])


def label(k):
    return "." if math.isnan(k) else labels[int(k)]


out.append("".join(f"{h:>16} " for h in ("n", "when", "grp")))
show(cols(lag(n, 1), lag(when, 1) - 1.7e9))
show([[label(k)] for k in lag(grp, 1)], header=["grp"])
show([[1, 3, 2, 1, 3, 2]])
show(cols(impute(n, "mean"), [label(k) for k in impute(lag(grp, 1), "bfill")]), header=["n", "grp"])
show(cols(impute(lag(n, 2), "mode"), impute(lag(when, 2), "mode") - 1.7e9))
show([[label(k)] for k in impute(lag(grp, 2), "mode")], header=["grp"])

# Date parts.
show([[s.year, s.month, s.day, s.hour, s.minute, s.second, (s.month + 2) // 3, s.isocalendar()[1]]
      for s in stamps])
show([[s.strftime("%A")] for s in stamps])
show([[s.isocalendar()[1] for s in stamps] + [NA, NA]])

# Texts.
t = [" ab", "abc ", "", "cab", "ab"]
show([[float(x.startswith("ab")), float(x.endswith("ab")), 1, 1] for x in t])
show([[float(x.startswith(" a")), float(x.endswith("b"))] for x in grp_texts])
show([[x.strip() + "|"] for x in t])
trimmed = sorted(set(x.strip() for x in grp_texts))
show([[x] for x in trimmed])
show([[k] for k in range(len(trimmed))])

# Inserted columns.
show([["n", "n_cumsum", "when", "grp"]])
show([["first", "n", "when", "grp"]])
show([["n", "when", "grp", "last"]])
show([[0, 1, 2, 3]])
show([[1]])

# One row: names and kinds (1 number, 0 string) kept.
show([["n", "new", "t"]])
show([[1, 0, 0, 0]])

# A string column, empty texts missing: filled forward, backward and with
# the most frequent text (of equally frequent ones the first in byte order).
colour = ["", "red", "", "blue", ""]


def fill(texts, backward):
    seq = list(reversed(texts)) if backward else list(texts)
    for i in range(1, len(seq)):
        if seq[i] == "":
            seq[i] = seq[i - 1]
    return list(reversed(seq)) if backward else seq


known = [c for c in colour if c]
mode = sorted(set(known), key=lambda c: (-known.count(c), c))[0]
show([[c + "|"] for c in fill(colour, False)])
show([[c + "|"] for c in fill(colour, True)])
show([[(c or mode) + "|"] for c in colour])
show([[float(c.startswith("r")), float(c.endswith("ue"))] for c in colour])

pathlib.Path(__file__).with_name("transform.out").write_text("\n".join(out) + "\n")
