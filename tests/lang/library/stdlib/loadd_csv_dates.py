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



def report_at(out, title, secs, shown, fmt, c, k):
    """Column c of k, as report_at prints it."""
    out.append("%s, column %d of %d, type 3" % (title, c, k))
    body = []
    report(body, "", secs, shown, fmt)
    out.extend(body[2:])


def spread(i):
    return 1900 + i % 200, 1 + (i // 200) % 12, 1 + (i // 2400) % 31


def seconds(ymd):
    return calendar.timegm(tuple(ymd) + (0, 0, 0))


n = 250000
lines = ["%04d-%02d-%02d,%d" % (spread(i) + (3 * i,)) if i % 17 else ",%d" % (3 * i) for i in range(1, n + 1)]
out.append("over 4 MB %d" % (sum(len(l) + 1 for l in lines) > 4 * 2**20))
secs = [None if i % 17 == 0 else seconds(spread(i)) for i in range(1, n + 1)]
report_at(out, "spread days in parts", secs, [1, 17, 2400, 74400, n], "%Y-%m-%d", 1, 2)


def quoted(i):
    if i % 19 == 0:
        return '""'
    return "" if i % 17 == 0 else '"%s"' % iso(i)


lines = ["%d,%s\r" % (3 * i, quoted(i)) for i in range(1, n + 1)]
out.append("over 4 MB %d" % (sum(len(l) + 1 for l in lines) > 4 * 2**20))
secs = [None if i % 17 == 0 or i % 19 == 0 else day_seconds(i) for i in range(1, n + 1)]
report_at(out, "quoted days, carriage returns", secs, [1, 17, 19, 323, n - 1, n], "%Y-%m-%d", 2, 2)

secs = [day_seconds(i) for i in range(1, n + 1)]
secs[n - 21] = seconds((1999, 1, 2))
secs[n - 11] = seconds((2003, 4, 5))
secs[n - 6] = seconds((1900, 2, 29))
report_at(out, "other forms past the sample", secs, [n - 20, n - 10, n - 5, n], "%Y-%m-%d", 1, 2)

report_at(out, "two day columns", [day_seconds(i) for i in range(1, n + 1)], [1, n], "%Y-%m-%d", 1, 4)
report_at(out, "two day columns", [seconds(spread(i)) for i in range(1, n + 1)], [1, n], "%Y-%m-%d", 3, 4)
out.append("two day columns, column 4 of 4, type 2")
out.append("side south east north")

small = [(1, 1, 1), (9999, 12, 31), (2000, 2, 29), (2100, 2, 29), (2021, 4, 31), (1970, 1, 1),
         (1969, 12, 31), None]
secs = [None if small[i % 8] is None else seconds(small[i % 8]) for i in range(1, 41)]
report_at(out, "small, last field", secs, list(range(1, 9)), "%Y-%m-%d", 2, 2)

(here / "loadd_csv_dates.out").write_text("\n".join(out) + "\n")
