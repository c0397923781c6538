#!/usr/bin/python3
"""Prints, as JSON, what each column transformation of the filter pane must
leave in the fixture dataframe of transformations_test.cpp: the same data
here, and each operation computed with numpy and the standard library from
what the operation means. Missing values are null."""
import datetime
import json
import math

import numpy as np

NA = math.nan
a = np.array([4, NA, 1, 9, 2.5, 16])
b = np.array([1, 2, 4, 8, 16, 32.0])
c = np.array([-1.5, 2, NA, -4, 0, 3])
when = np.array([1700000000.25, 1704067200, 1651744800, 0, 1711929599, NA])
txt = [" ab ", "Cd", "", 'x"y', "a\\b", "ab\tab"]
grp = [" one", "Two ", " one", 'th"ree', None, "Two "]
d = np.array([3, 1, 2, 5, 4, 0.0])


def lag(x, n):
    y = np.full(len(x), NA)
    if n == 0:
        return x.copy()
    if 0 < n < len(x):
        y[n:] = x[:-n]
    elif n < 0 and -n < len(x):
        y[:n] = x[-n:]
    return y


def movingave(x, d):
    y = np.full(len(x), NA)
    for t in range(d - 1, len(x)):
        y[t] = np.mean(x[t - d + 1:t + 1])
    return y


def impute(x, method):
    gap = np.isnan(x)
    y = x.copy()
    known = x[~gap]
    if method == "mean":
        y[gap] = known.mean()
    elif method == "median":
        y[gap] = np.median(known)
    elif method == "ffill":
        for t in range(1, len(y)):
            if np.isnan(y[t]):
                y[t] = y[t - 1]
    elif method == "bfill":
        for t in range(len(y) - 2, -1, -1):
            if np.isnan(y[t]):
                y[t] = y[t + 1]
    return y


def stamps(x):
    return [None if math.isnan(s) else
            datetime.datetime.fromtimestamp(s, datetime.timezone.utc) for s in x]


def part(x, f):
    return [NA if s is None else float(f(s)) for s in stamps(x)]


def values(x):
    return [None if isinstance(v, float) and math.isnan(v) else v for v in list(x)]


def texts(x, f):
    return [None if t is None else f(t) for t in x]


with np.errstate(invalid="ignore"):
    standardized = (b - b.mean()) / b.std(ddof=1)
    normalized = (b - b.min()) / (b.max() - b.min())
    first = a - lag(a, 1)
    pct = (b - lag(b, 1)) / lag(b, 1) * 100

cases = {
    "ln": values(np.log(b)),
    "sqrt": values(np.sqrt(b)),
    "exp": values(np.exp(c)),
    "abs": values(np.abs(c)),
    "standardize": values(standardized) + [b.mean(), b.std(ddof=1)],
    "standardize new": values(standardized),
    "rescale": values(normalized) + [b.min(), b.max() - b.min()],
    "upper": texts(txt, str.upper),
    "lower category": texts(grp, str.lower),
    "trim": texts(txt, str.strip),
    "trim category": texts(grp, str.strip),
    "replace": texts(txt, lambda t: t.replace("\\", '/"')),
    "year": values(part(when, lambda s: s.year)),
    "month": values(part(when, lambda s: s.month)),
    "day name": ["" if s is None else s.strftime("%A") for s in stamps(when)],
    "day of month": values(part(when, lambda s: s.day)),
    "hour": values(part(when, lambda s: s.hour)),
    "minute": values(part(when, lambda s: s.minute)),
    "quarter": values(part(when, lambda s: (s.month + 2) // 3)),
    # The second with its fraction, as dtSecond gives it.
    "second": values(part(when, lambda s: s.second + s.microsecond / 1e6)),
    "week": values(part(when, lambda s: s.isocalendar()[1])),
    "lag 2": values(lag(a, 2)),
    "lead 1 new": values(lag(a, -1)),
    "lag date": values(lag(when, 1)),
    "first difference": values(first),
    "first difference new": values(first),
    "percent change": values(pct),
    "cumulative sum": values(np.cumsum(c)),
    "impute mean": values(impute(a, "mean")),
    "impute median new": values(impute(a, "median")),
    "impute ffill date": values(impute(when, "ffill")),
    "moving average": values(movingave(b, 3)),
    "abs over a and c": values(np.abs(a)) + values(np.abs(c)),
    "exp over a to c": values(np.exp(a)) + values(np.exp(b)) + values(np.exp(c)),
    "rescale over b and d": values(normalized) + values((d - d.min()) / (d.max() - d.min())),
    "sqrt twice": values(np.sqrt(np.sqrt(b))),
}
print(json.dumps(cases))
