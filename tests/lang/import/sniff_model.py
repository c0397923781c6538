#!/usr/bin/env python3
"""__sniffdata on seeded random tables of up to 16 rows against a model of
the column vote, the header search and confirmation and the category test
written out here: numbers, words, the missing-value text ".", empty and
blank cells, sometimes a row of words on top or a column of two labels. Both roads of the executer
(decoded and plain words) must give the model's header row, first data row
and column types for every table.

    sniff_model.py TORVIK SCRATCH
"""
import os
import random
import subprocess
import sys

NUM = ["1", "22", "-3.5", "40", "0.25", "7"]
TXT = ["ab", "xyz", "q", "name", "hello", "zz"]
OTHER = [".", "", " "]
MISSING = "."


def cell(rnd):
    r = rnd.random()
    if r < 0.45:
        return rnd.choice(NUM)
    if r < 0.85:
        return rnd.choice(TXT)
    return rnd.choice(OTHER)


def vote(rows):
    """Number (1) or string (0) per column: a number cell gives number 4
    points and string 1, a missing-value cell number 4, any other non-empty
    cell string 1; the most points win, number on a tie."""
    points = {}
    for row in rows:
        for c, t in enumerate(row):
            p = points.setdefault(c, {0: 0})
            if not t:
                continue
            if t == MISSING:
                p[1] = p.get(1, 0) + 4
                continue
            if t in NUM:
                p[1] = p.get(1, 0) + 4
            p[0] += 1
    return [1 if points[c].get(1, -1) >= points[c][0] else 0 for c in sorted(points)]


def category(cells):
    n = len(cells)
    d = len(set(x for x in cells if x != MISSING))
    return 1 <= d <= 50 and d / n <= 0.2


def model(rows, tolerance=1.0):
    width = len(rows[0])
    candidate = -1
    if len(rows) >= 2:
        for i in range(len(rows) - 1):
            filled = sum(1 for t in rows[i] if t.strip(" \t\n\v\f\r"))
            if filled >= width - tolerance:
                candidate = i
                break
    types = vote(rows[candidate + 1:] if candidate >= 0 else rows)
    first = candidate + 1 if candidate >= 0 else 0
    header = -1
    if candidate >= 0:
        head_types = vote([rows[candidate]])
        d_row, h_row = rows[candidate + 1], rows[candidate]
        score = 0
        for j, t in enumerate(types):
            d, h = d_row[j], h_row[j]
            if not d and not h:
                continue
            if not d or t == 1:
                if not d and t == 0:
                    score += 1
                else:
                    score += 1 if head_types[j] != t else -1
            else:
                score += 1 if len(h) != len(d) else -1
        if score >= 1 and types:
            header = candidate
        else:
            first = candidate
    for c in range(width):
        if types[c] == 0 and category([r[c] for r in rows]):
            types[c] = 2
    return "%d %d %d |" % (header >= 0, header + 1, first + 1) + "".join(" %d" % t for t in types)


def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    failures = 0
    for seed in (11, 12, 13):
        rnd = random.Random(seed)
        tables = []
        for _ in range(300):
            rows = [[cell(rnd) for _ in range(rnd.randint(1, 4))]]
            rows += [[cell(rnd) for _ in rows[0]] for _ in range(rnd.randint(0, 15))]
            if rnd.random() < 0.3:
                rows[0] = [rnd.choice(TXT) for _ in rows[0]]
            if rnd.random() < 0.4:
                # A column of two labels, with or without a name on top.
                c = rnd.randrange(len(rows[0]))
                for r in rows[rnd.randint(0, 1):]:
                    r[c] = rnd.choice(("u", "vv"))
            tables.append(rows)
        lines = [
            "proc (0) = shw(s);",
            "    local kind, has, hrow, first, types, dcols, dfmts, t, i;",
            "    { kind, has, hrow, first, types, dcols, dfmts } = __sniffdata(s);",
            '    t = sprintf("%d %d %d |", has, hrow, first);',
            "    for i (1, rows(types), 1);",
            '        t = t $+ sprintf(" %d", types[i]);',
            "    endfor;",
            "    print t;",
            "endp;",
        ]
        for rows in tables:
            text = " $| ".join("(" + " $~ ".join('"%s"' % c for c in r) + ")" for r in rows)
            lines.append("shw(" + text + ");")
        prog = os.path.join(scratch, "sniff_%d.ov" % seed)
        with open(prog, "w") as f:
            f.write("\n".join(lines) + "\n")
        want = [model(rows) for rows in tables]
        for decoded in ("1", "0"):
            env = dict(os.environ, ORVIK_DECODED=decoded)
            got = subprocess.run([torvik, "-nb", "-b", prog], capture_output=True, text=True,
                                 env=env, cwd=scratch, timeout=60).stdout.splitlines()
            if len(got) != len(want):
                print("seed %d decoded=%s: %d lines for %d tables" % (seed, decoded, len(got), len(want)))
                failures += 1
                continue
            for rows, g, w in zip(tables, got, want):
                if g != w:
                    failures += 1
                    if failures <= 10:
                        print("seed %d decoded=%s: %r gave %r, expected %r" % (seed, decoded, rows, g, w))
    print("%d mismatches" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
