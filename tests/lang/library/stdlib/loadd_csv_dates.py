#!/usr/bin/env python3
"""Writes loadd_csv_dates.out: what loadd_csv_dates.ov prints for the tables
it writes by its rules, each cell's seconds from calendar.timegm."""
import calendar
import pathlib

here = pathlib.Path(__file__).parent


def ymd(i):
    return 1990 + (7 * i) % 30, 1 + (5 * i) % 12, 1 + (11 * i) % 28


def iso(i):
    y, m, d = ymd(i)
    return "%04d-%02d-%02d" % (y, m, d)


def report(out, title, secs, shown, fmt):
    """secs: a list of seconds or None (missing); shown: 1-based rows."""
    out.append(title)
    out.append("types 3 1")
    out.append("format " + fmt)
    ok = [s for s in secs if s is not None]
    out.append("missing %d" % (len(secs) - len(ok)))
    out.append("days %d seconds %d" % (sum(s // 86400 for s in ok), sum(s % 86400 for s in ok)))
    out.append("rows " + " ".join("." if secs[r - 1] is None else "%d" % secs[r - 1] for r in shown))


def day_seconds(i):
    return calendar.timegm(ymd(i) + (0, 0, 0))


out = []
n = 250000
secs = [None if i % 17 == 0 or i == 1000 else day_seconds(i) for i in range(1, n + 1)]
size = sum(len(iso(i)) + 1 + len(str(3 * i)) + 1 for i in range(1, n + 1))
size -= sum(10 for i in range(1, n + 1) if i % 17 == 0) + 8
out.append("over 4 MB %d" % (size > 4 * 2**20))
report(out, "iso in parts", secs, [1, 2, 17, 201, 1000, n], "%Y-%m-%d")
out.append("counts 1")
out.append("iso with a bad text")
out.append("types 0 1")
out.append("texts 2021-13-01 %s %s" % (iso(1), iso(2)))
out.append("missing %d" % (n // 17))

m = 60
secs = [None if i % 17 == 0 else day_seconds(i) for i in range(1, m + 1)]
report(out, "iso small", secs, [1, 17, 59, 60], "%Y-%m-%d")
report(out, "month/day/year", secs, [1, 17, 59, 60], "%m/%d/%Y")

secs = [None if i % 17 == 0 else
        calendar.timegm(ymd(i // 50) + (i % 24, (7 * i) % 60, (i // 24) % 60)) for i in range(1, n + 1)]
report(out, "date-times", secs, [1, 2, 17, 201, n], "%Y-%m-%d %H:%M:%S")
secs = [None if i % 17 == 0 else calendar.timegm(ymd(i) + (i % 24, 30, 0)) for i in range(1, n + 1)]
report(out, "date-times repeating", secs, [1, 2, 17, 201, n], "%Y-%m-%d %H:%M:%S")

(here / "loadd_csv_dates.out").write_text("\n".join(out) + "\n")
