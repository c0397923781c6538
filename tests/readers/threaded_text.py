#!/usr/bin/env python3
"""loadd of large text-heavy delimited files, which it reads in parts on
several threads, against its read on one thread and Python's csv module:
  - a table of numbers and texts (unique names, few-valued words, quoted
    texts with separators and doubled quotes, long texts, a column with no
    text at all, a number column missing in all but one record in 5000, and missing texts
    here and there), large enough to be cut into four parts: every cell of
    the read on four threads equals that of the read on one and the field
    that Python's csv module reads (an empty field a missing cell);
  - a table of two text columns without an empty text, whose texts share
    their first eight bytes, are the starts of others or hold bytes past
    127: the key of every cell (its text's place among the column's distinct
    texts in byte order, from 0, coded on the threads) is that of Python's
    sorted bytes;
  - the same kind of table whose records after the first thousand hold
    quoted texts with line feeds inside, so that the cuts between the parts
    fall inside such texts: the read on four threads ends with the same
    messages as the read on one, the first on the line where the first such
    text opens;
  - tables whose text columns are all strings or categories, which the
    loader codes as it reads (texts of a few hundred values, some empty,
    quoted texts with separators and doubled quotes, an empty last field,
    a column with no text at all),
    with LF and with CRLF line ends, with and without a line end after the
    last record, and one beside a column of texts that hardly repeat (which
    the loader gives back to the general way): the reads on one and on four
    threads agree, every cell is the field Python's csv module reads and
    every text's key its place among the column's distinct texts in byte
    order.
Usage: threaded_text.py TORVIK SCRATCH"""
import csv
import os
import random
import shutil
import sys

# The shared helpers are imported without leaving compiled files beside them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loadd_dump import WORDS, cell_faults, columns, dump_program, run_program  # noqa: E402

TORVIK = os.path.abspath(sys.argv[1])
SCRATCH = os.path.join(os.path.abspath(sys.argv[2]), "readers_threaded_text")
ROWS = 400000

failures = []


def fail(where, text):
    failures.append(f"{where}: {text}")


def record(rng, i, newline):
    quoted = f'{rng.choice(WORDS)}, {rng.choice(WORDS)} "{i % 97}"'
    if newline:
        quoted = quoted.replace(", ", ",\n", 1)
    name = "" if i % 1013 == 7 else f"n{rng.randrange(10**8):08d}"
    return [str(i), name, rng.choice(WORDS), quoted, "", " ".join(rng.choices(WORDS, k=6)),
            str(i // 5000) if i % 5000 == 0 else "", f"{rng.uniform(-1000, 1000):.4f}"]


def write(path, newlines):
    rng = random.Random(146)
    rows = [["id", "name", "word", "quoted", "empty", "long", "none", "x"]]
    rows += [record(rng, i, newlines and i >= 1000) for i in range(ROWS)]
    with open(path, "w", newline="") as f:
        csv.writer(f, lineterminator="\n").writerows(rows)
    return rows


def load(path, threads):
    out = f"{path}.{threads}.out"
    prog = f"{path}.{threads}.ov"
    with open(prog, "w") as f:
        f.write(dump_program(path, out))
    _, errors = run_program(TORVIK, prog, threads, SCRATCH)
    text = ""
    if os.path.exists(out):
        with open(out, encoding="utf-8") as f:
            text = f.read()
    return text, errors


def check_table():
    where = "text table"
    path = os.path.join(SCRATCH, "text_table.csv")
    rows = write(path, False)
    if os.path.getsize(path) < 32 << 20:
        fail(where, "the file is too small to be read in four parts")
    one, e1 = load(path, 1)
    four, e4 = load(path, 4)
    if e1 or e4:
        fail(where, f"errors: {e1} {e4}")
    if one != four:
        fail(where, "the read on four threads differs from the read on one")
    shape, cols = columns(four)
    if shape != (ROWS, 8) or len(cols) != 8:
        fail(where, f"shape {shape}, {len(cols)} columns")
        return
    with open(path, newline="") as f:
        ref = list(csv.reader(f))[1:]
    numbers = {0, 4, 6, 7}
    for fault in cell_faults(cols, ref, numbers, 1e-12):
        fail(where, fault)


KEYS = """df = loadd("{file}");
fh = fopen("{out}", "w");
for j(2, 3, 1);
    call fputs(fh, ntos(asmatrix(df[., j]), 15) $+ "\\n");
endfor;
fh = close(fh);
"""


def check_codes():
    where = "text keys"
    path = os.path.join(SCRATCH, "keys.csv")
    rng = random.Random(7)
    stems = ["prefix00", "prefix00a", "prefix00ab", "prefix01", "pre", "\u00e9t\u00e9", "zz\u00ff",
             "Zeta", "a"]
    rows = [[str(i), rng.choice(stems) + str(rng.randrange(50)) * rng.randrange(2),
             rng.choice(stems[5:]) + rng.choice(["", "x", "\u00e0"])] for i in range(70000)]
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["n", "a", "b"])
        w.writerows(rows)
    out = path + ".keys"
    prog = path + ".ov"
    with open(prog, "w") as f:
        f.write(KEYS.format(file=path, out=out))
    r, _ = run_program(TORVIK, prog, 4, SCRATCH)
    if not os.path.exists(out):
        fail(where, f"no keys: {r.stdout[-300:]} {r.stderr[-300:]}")
        return
    with open(out, encoding="utf-8") as f:
        keys = [float(v) for v in f.read().split()]
    for j in (1, 2):
        texts = [row[j] for row in rows]
        order = sorted(set(t.encode("utf-8") for t in texts))
        place = {t: k for k, t in enumerate(order)}
        want = [float(place[t.encode("utf-8")]) for t in texts]
        got = keys[(j - 1) * len(rows):j * len(rows)]
        if got != want:
            bad = next((i for i in range(min(len(got), len(want))) if got[i] != want[i]), None)
            fail(where, f"column {j + 1}: {len(got)} keys, first difference at row {bad}")


def check_newlines():
    where = "line feeds in quoted texts"
    path = os.path.join(SCRATCH, "newlines.csv")
    write(path, True)
    one, e1 = load(path, 1)
    four, e4 = load(path, 4)
    if not e1:
        fail(where, "no error on one thread")
    if e1 != e4 or one != four:
        fail(where, f"four threads: {e4[:3]}, one: {e1[:3]}")
    # The header, then 1000 records of a line each: the first text with a
    # line feed opens on line 1002.
    if e1 and ", line 1002:" not in e1[0]:
        fail(where, f"first message {e1[0]}")


CODED_ROWS = 520000


def coded_table(path, line_end, final_end, unique):
    rng = random.Random(len(line_end) * 10 + final_end * 2 + unique)
    cities = [f"city {k:03d}" for k in range(300)] + [""]
    quoted = [f'{a}, {b} "{k}"' for k, (a, b) in enumerate(zip(WORDS * 7, WORDS[3:] + WORDS * 6))]
    tails = [f"t{k * 7919 % 1000:03d}{'x' * (k % 9)}" for k in range(1000)] + [""]
    head = ["id", "city", "word", "quoted", "x", "blank", "tail"] + (["name"] if unique else [])
    rows = []
    for i in range(CODED_ROWS):
        row = [str(i), rng.choice(cities), rng.choice(WORDS), rng.choice(quoted),
               "" if i % 97 == 5 else repr(rng.uniform(-10, 10)), "", rng.choice(tails)]
        if unique:
            row.insert(-1, f"n{rng.randrange(10**9):09d}")
        rows.append(row)
    if unique:
        head = head[:-2] + ["name", "tail"]
    # Empty texts in the first records too, where the sample sees them.
    rows[1][1] = rows[2][-1] = ""
    with open(path, "w", newline="") as f:
        w = csv.writer(f, lineterminator=line_end)
        w.writerow(head)
        w.writerows(rows)
    if not final_end:
        with open(path, "rb+") as f:
            f.truncate(os.path.getsize(path) - len(line_end))
    return head


def check_coded_strings():
    cases = [("LF", "\n", True, False), ("CRLF, no last line end", "\r\n", False, False),
             ("CRLF, no last line end, texts that hardly repeat", "\r\n", False, True)]
    for where, line_end, final_end, unique in cases:
        where = f"coded strings ({where})"
        path = os.path.join(SCRATCH, "coded.csv")
        head = coded_table(path, line_end, final_end, unique)
        if os.path.getsize(path) < 32 << 20:
            fail(where, "the file is too small to be read in four parts")
        texts = {}
        for threads in (1, 4):
            out = f"{path}.{threads}.out"
            prog = f"{path}.{threads}.ov"
            with open(prog, "w") as f:
                f.write(dump_program(path, out, keys=True))
            r, _ = run_program(TORVIK, prog, threads, SCRATCH)
            if r.returncode != 0 or not os.path.exists(out):
                fail(where, f"{threads} threads: {r.stdout[-300:]} {r.stderr[-300:]}")
                return
            with open(out, encoding="utf-8") as f:
                texts[threads] = f.read()
            os.remove(out)
        if texts[1] != texts[4]:
            fail(where, "the read on four threads differs from the read on one")
        shape, cols = columns(texts[4], keys=True)
        with open(path, newline="") as f:
            ref = list(csv.reader(f))[1:]
        if shape != (CODED_ROWS, len(head)) or len(cols) != len(head):
            fail(where, f"shape {shape}, {len(cols)} columns")
            continue
        for j, (kind, cells) in enumerate(cols):
            field = [r[j] for r in ref]
            if head[j] in ("id", "x", "blank"):
                want = [None if t == "" else float(t) for t in field]
                if kind in (0, 2) or len(cells) != len(want) or any(
                        (a is None) != (b is None) or (a is not None and abs(a - b) > 1e-12 * max(1, abs(b)))
                        for a, b in zip(cells, want)):
                    fail(where, f"column {head[j]} (type {kind}) differs from the csv module's")
                continue
            order = sorted(set(t.encode("utf-8") for t in field if t))
            place = {t.decode("utf-8"): float(k) for k, t in enumerate(order)}
            want = [None if t == "" else (place[t], t) for t in field]
            if kind not in (0, 2):
                fail(where, f"column {head[j]} has type {kind}")
            elif cells != want:
                bad = next(i for i in range(len(want)) if i >= len(cells) or cells[i] != want[i])
                got = cells[bad] if bad < len(cells) else "nothing"
                fail(where, f"column {head[j]} row {bad + 1}: {got!r}, csv {want[bad]!r}")


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    check_table()
    check_codes()
    check_newlines()
    check_coded_strings()
    for line in failures[:40]:
        print(line)
    print("ok" if not failures else f"{len(failures)} failures")
    if not failures:
        shutil.rmtree(SCRATCH, ignore_errors=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
