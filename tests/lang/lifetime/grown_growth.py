#!/usr/bin/env python3
"""The time of a value grown by its own operator against the passes, as ratios
with a bound: a column grown by `|` (as a program's first loop and as a
procedure's local), a matrix of three columns grown by rows, a row grown by
`~` and a string grown by `$+` of the texts ntos gives and of a constant,
each N and 4N times, on the decoded runner and on the words
(ORVIK_DECODED=0). N is large enough that a copy at each pass is plain in
any build: 200,000 one-byte joins copied whole each time take about a
second more than in place (8 times the N passes' time), 800,000 of them
many seconds, while in place the 800,000 take a tenth of a second.
Grown in place, a loop of 4N passes takes about 4 times as long as one of N;
a copy of the whole value at each pass takes 16 times as long, so the bound
is 8. (A string array grown by `$|` moves its texts up at each pass, as its
entries come first: it is linear in its texts' bytes and is left out.)

Each time is the best of three runs of torvik, less that of the same program
of one pass; a ratio past its bound is measured again, twice at most, as a
machine busy with other tests can slow one run of the pair. A ratio past its
bound fails only where the 4N passes take a second or more beyond the one
pass: a copy at each pass takes many seconds there, while a loop in place
takes a fraction of one, whose ratio a sanitizer build's start-up, slower
than the loop and varying by more than it, can blur. A run that takes more
than 10 s fails at once. The programs are written under the build tree.
Usage: grown_growth.py TORVIK SCRATCH"""
import os
import subprocess
import sys
import time

TORVIK = os.path.abspath(sys.argv[1])
SCRATCH = os.path.join(os.path.abspath(sys.argv[2]), "lifetime_grown_growth")
N = 200000
BOUND = 8.0
# The time beyond the one pass's below which no ratio fails (seconds).
MIN_GROWTH = 1.0

SHAPES = {
    "column": "a = {};\nfor i(1, {n}, 1);\n    a = a | (i * 0.5);\nendfor;\nprint rows(a);\n",
    "column_local": "proc (1) = grow(n);\n    local v, i;\n    v = {};\n"
                    "    for i(1, n, 1);\n        v = v | (i * 0.5);\n    endfor;\n"
                    "    retp(rows(v));\nendp;\nprint grow({n});\n",
    "matrix_rows": "m = 0 ~ 0 ~ 0;\nfor i(1, {n}, 1);\n    m = m | (i ~ i * 2 ~ i * 3);\n"
                   "endfor;\nprint rows(m);\n",
    "row": "r = 1;\nfor i(1, {n}, 1);\n    r = r ~ i;\nendfor;\nprint cols(r);\n",
    "string": 's = "";\nfor i(1, {n}, 1);\n    s = s $+ ntos(i % 10);\nendfor;\nprint strlen(s);\n',
    "string_constant": 's = "";\nfor i(1, {n}, 1);\n    s = s $+ "ab";\nendfor;\n'
                       "print strlen(s);\n",
}


class TooSlow(Exception):
    pass


def best_time(path, env):
    best = None
    for _ in range(3):
        t0 = time.monotonic()
        try:
            p = subprocess.run([TORVIK, "-b", path], capture_output=True, text=True, timeout=10,
                               env=env)
        except subprocess.TimeoutExpired:
            raise TooSlow(path)
        t = time.monotonic() - t0
        if p.returncode != 0 or "error G" in p.stderr:
            raise RuntimeError(f"{path} failed: {p.stderr[-300:]}")
        best = t if best is None else min(best, t)
    return best


def ratio(name, env):
    times = {}
    for n in (1, N, 4 * N):
        path = os.path.join(SCRATCH, f"{name}_{n}.ov")
        with open(path, "w") as f:
            f.write(SHAPES[name].replace("{n}", str(n)))
        times[n] = best_time(path, env)
    base = times[1]
    small = max(times[N] - base, 0.005)
    r = (times[4 * N] - base) / small
    return (r if times[4 * N] - base >= MIN_GROWTH else min(r, BOUND)), times


def main():
    os.makedirs(SCRATCH, exist_ok=True)
    failures = []
    roads = {"decoded": dict(os.environ), "words": dict(os.environ, ORVIK_DECODED="0")}
    roads["decoded"].pop("ORVIK_DECODED", None)
    for road, name in ((road, name) for road in roads for name in SHAPES):
        try:
            for attempt in range(3):
                r, times = ratio(name, roads[road])
                if r <= BOUND:
                    break
        except TooSlow as e:
            failures.append(f"{name} ({road}): a run took more than 10 s ({e})")
            continue
        line = (f"{name} ({road}): {4 * N} passes / {N} passes = {r:.2f} "
                f"({', '.join(f'{n}: {t:.3f} s' for n, t in times.items())})")
        print(line)
        if r > BOUND:
            failures.append(line + f", past {BOUND}")
    for line in failures:
        print("FAIL " + line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
