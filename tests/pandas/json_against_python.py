#!/usr/bin/env python3
"""__jsondump and __jsonparse checked against Python's json module.

Seeded random frames of number and category columns are written by
__jsondump and read back with json.loads: one object per row, members named by
the columns, numbers equal to the frame's, category cells as their label texts
and missing cells as the missing text ".". Python-made arrays of objects are
read by __jsonparse: the columns must be the first object's keys in ascending
order, number columns holding the numbers, and string columns category columns
whose labels are the distinct texts in ascending order."""
import json
import os
import random
import subprocess
import sys
import tempfile

TORVIK = sys.argv[1]
RNG = random.Random(20261227)
WORDS = ["alpha", "beta", "gamma", "delta", "eps", "zeta"]


def orvik_string(text):
    return '"' + text.replace('"', '\\"') + '"'


def dump_case(rows):
    """A frame of two number columns and one category column."""
    x = [[RNG.choice([RNG.uniform(-1e6, 1e6), float(RNG.randint(-9, 9))]) for _ in range(2)]
         for _ in range(rows)]
    missing = RNG.randrange(rows)
    words = [RNG.choice(WORDS) for _ in range(rows)]
    program = "m = { " + ", ".join(" ".join(repr(v) for v in r) for r in x) + " };\n"
    program += "m[%d, 2] = miss(0, 0);\n" % (missing + 1)
    program += "s = " + " $| ".join(orvik_string(w) for w in words) + ";\n"
    program += 'd = asdf(m, "num", "ans") ~ asdf(s, "cat");\n'
    program += "print __jsondump(d);\n"
    expected = []
    for r in range(rows):
        expected.append({"num": x[r][0], "ans": "." if r == missing else x[r][1],
                         "cat": words[r]})
    return program, expected


def parse_case(rows):
    """An array of objects: two number members, one string member, and a later
    extra member that is ignored."""
    objs = []
    for r in range(rows):
        o = {"b_num": RNG.randint(-1000, 1000) / 8, "a_txt": RNG.choice(WORDS),
             "c_num": RNG.random()}
        if r > 0 and RNG.random() < 0.3:
            o["zz_extra"] = 1
        objs.append(o)
    text = json.dumps(objs)
    program = "format /re 24,16;\n"
    program += "d = __jsonparse(%s);\n" % orvik_string(text)
    program += "print getcolnames(d);\nprint __getcoltypes(d);\n"
    program += "{ t, k } = getcollabels(d, 1);\nprint t;\nprint asmatrix(d);\n"
    return program, objs


def run(program):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "case.ov")
        with open(path, "w") as f:
            f.write(program)
        out = subprocess.run([TORVIK, "-nb", "-b", path], capture_output=True, text=True,
                             cwd=tmp, check=False)
    return out.stdout


def close(a, b):
    return abs(a - b) <= 1e-15 * max(1.0, abs(b))


def check_dump(failures):
    for rows in (1, 2, 5, 17):
        program, expected = dump_case(rows)
        got = json.loads(run(program).strip().splitlines()[-1])
        if rows == 1:
            got = [got]
        if len(got) != rows:
            failures.append("dump %d rows: %r" % (rows, got))
            continue
        for r, (g, e) in enumerate(zip(got, expected)):
            ok = sorted(g) == sorted(e) and g["cat"] == e["cat"]
            ok = ok and close(g["num"], e["num"])
            ok = ok and (g["ans"] == e["ans"] if e["ans"] == "." else close(g["ans"], e["ans"]))
            if not ok:
                failures.append("dump row %d: got %r expected %r" % (r, g, e))


def check_parse(failures):
    for rows in (1, 3, 12):
        program, objs = parse_case(rows)
        lines = [l.split() for l in run(program).splitlines() if l.strip()]
        names = [w[0] for w in lines[0:3]]
        types = [float(w[0]) for w in lines[3:6]]
        labels = sorted(set(o["a_txt"] for o in objs))
        got_labels = [w[0] for w in lines[6:6 + len(labels)]]
        cells = [[float(v) for v in w] for w in lines[6 + len(labels):]]
        if names != ["a_txt", "b_num", "c_num"] or types != [2.0, 1.0, 1.0]:
            failures.append("parse %d: names %r types %r" % (rows, names, types))
            continue
        if got_labels != labels or len(cells) != rows:
            failures.append("parse %d: labels %r cells %r" % (rows, got_labels, cells))
            continue
        for r, o in enumerate(objs):
            want = [labels.index(o["a_txt"]), o["b_num"], o["c_num"]]
            if not all(close(g, w) for g, w in zip(cells[r], want)):
                failures.append("parse row %d: got %r expected %r" % (r, cells[r], want))


def main():
    failures = []
    check_dump(failures)
    check_parse(failures)
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
