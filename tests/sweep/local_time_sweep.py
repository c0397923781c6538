#!/usr/bin/env python3
"""Date vectors in the local time of many zones, against Python's zoneinfo.

    local_time_sweep.py TORVIK WORKDIR

utctodtv gives the local date and time of seconds since 1970 in the zone of
the TZ setting; dtvtoutc takes them back. For each zone (whole-hour,
half-hour and 45-minute offsets, southern and negative daylight saving, a
zone that skipped a day, one with a 30-minute shift) the instants are the
seconds around every change of offset from 2019 to 2026 and seeded instants
from 1800 to 2200 (the calendar is the Gregorian one there), inside and
outside the 32-bit range of seconds. Every field of every row must be what
zoneinfo says, and dtvtoutc must give each instant back, except the second
reading of a local hour that a change of offset repeats (a date vector does
not say which of the two it is). Both roads.
"""
import datetime
import os
import random
import sys
import zoneinfo

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shapes"))
from roads import program_lines, run  # noqa: E402

ZONES = ["UTC", "America/New_York", "America/St_Johns", "Asia/Kathmandu", "Australia/Lord_Howe",
         "Pacific/Kiritimati", "Europe/Dublin", "America/Sao_Paulo", "Pacific/Chatham",
         "Asia/Tehran", "Pacific/Apia", "Europe/London"]


def transitions(zone):
    """The first second of each new offset from 2019 to 2026."""
    t0 = int(datetime.datetime(2019, 1, 1, tzinfo=datetime.timezone.utc).timestamp())
    found, prev = [], None
    for h in range(0, 8 * 366 * 24, 6):
        t = t0 + h * 3600
        off = datetime.datetime.fromtimestamp(t, zone).utcoffset()
        if prev is not None and off != prev:
            lo, hi = t - 6 * 3600, t
            while hi - lo > 1:
                mid = (lo + hi) // 2
                if datetime.datetime.fromtimestamp(mid, zone).utcoffset() == prev:
                    lo = mid
                else:
                    hi = mid
            found.append(hi)
        prev = off
    return found


def expected_row(t, zone):
    d = datetime.datetime.fromtimestamp(t, zone)
    return [d.year, d.month, d.day, d.hour, d.minute, d.second, (d.weekday() + 1) % 7,
            d.timetuple().tm_yday - 1], d.fold


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    torvik, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    rng = random.Random(20270104)
    lo = int(datetime.datetime(1800, 1, 1, tzinfo=datetime.timezone.utc).timestamp())
    hi = int(datetime.datetime(2200, 1, 1, tzinfo=datetime.timezone.utc).timestamp())
    failures, checked = 0, 0
    for name in ZONES:
        try:
            zone = zoneinfo.ZoneInfo(name)
        except zoneinfo.ZoneInfoNotFoundError:
            print("skipped %s: no zone data" % name)
            continue
        instants = [t + d for t in transitions(zone) for d in (-3601, -1, 0, 1, 3599)]
        instants += [rng.randint(lo, hi) for _ in range(60)] + [0, -1, 2147483647, 2147483648]
        path = os.path.join(work, "zone.ov")
        with open(path, "w") as f:
            f.write("t = %s;\n" % " | ".join(str(t) for t in instants))
            f.write("d = utctodtv(t);\nformat /rd 1,0;\n")
            f.write('print "rows"; print d;\nprint "back"; print dtvtoutc(d) - t;\n')
        os.environ["TZ"] = name
        outs = []
        for decoded in (True, False):
            rc, out, err = run(torvik, path, decoded, cwd=work)
            if rc != 0 or err:
                print("FAIL %s: the run failed: %s" % (name, err))
                failures += 1
            outs.append(out)
        if outs[0] != outs[1]:
            print("FAIL %s: the two roads differ" % name)
            failures += 1
        lines = program_lines(outs[0])
        if "rows" not in lines or "back" not in lines:
            print("FAIL %s: no result" % name)
            failures += 1
            continue
        rows = lines[lines.index("rows") + 1:lines.index("back")]
        back = lines[lines.index("back") + 1:]
        if len(rows) != len(instants) or len(back) != len(instants):
            print("FAIL %s: %d rows, %d differences for %d instants" %
                  (name, len(rows), len(back), len(instants)))
            failures += 1
            continue
        for t, row, diff in zip(instants, rows, back):
            exp, fold = expected_row(t, zone)
            got = [int(float(x)) for x in row.split()]
            checked += 1
            if got != exp:
                failures += 1
                print("FAIL %s %d: utctodtv %s, zoneinfo %s" % (name, t, got, exp))
            elif float(diff) != 0 and not fold:
                failures += 1
                print("FAIL %s %d (%s): dtvtoutc is %s seconds off" % (name, t, exp, diff))
    os.environ.pop("TZ", None)
    print("%d instants in %d zones, %d failures" % (checked, len(ZONES), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
