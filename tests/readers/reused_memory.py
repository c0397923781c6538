#!/usr/bin/env python3
"""loadd into memory the process has used before: one program first makes
and frees large matrices and string arrays (so that the heap holds freed
blocks full of other bytes), then loads a table of shapes, and every cell
must be the field Python's csv module reads (an empty field a missing
cell). The shapes: empty texts beside quoted texts with separators and
doubled quotes and missing numbers, a last line without a line end, a file
of one row with and without its line end, and a file large enough to be
read in parts (its cell buffer of tens of megabytes), read on one and on
four threads. The same program runs again with the C library filling every
block it hands out with a byte pattern (glibc.malloc.perturb), so that a
cell the loader does not write cannot pass for a zero.
Usage: reused_memory.py TORVIK SCRATCH"""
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
SCRATCH = os.path.join(os.path.abspath(sys.argv[2]), "readers_reused_memory")

# Freed blocks of other bytes first: a matrix of 48 MB, one of 16 MB and a
# string array, the last made after the others so that the first ones are
# not all at the heap's top.
DIRTY = """a = ones(3000, 2000) .* 3.25;
b = rndu(1000, 2000) + 7;
s = reshape("leftover text", 200000, 1) $+ ntos(seqa(1, 1, 200000));
a = 0;
c = b .* 2;
b = 0;
s = 0;
"""

failures = []


def fail(where, text):
    failures.append(f"{where}: {text}")


def write(name, header, rows, final_end=True):
    path = os.path.join(SCRATCH, name)
    with open(path, "w", newline="") as f:
        csv.writer(f, lineterminator="\n").writerows([header] + rows)
    if not final_end:
        with open(path, "rb+") as f:
            f.seek(-1, os.SEEK_END)
            f.truncate()
    return path


def mixed_rows(rng, n):
    rows = []
    for i in range(n):
        name = "" if i % 7 == 3 else f"n{rng.randrange(40)}"
        quoted = f'{rng.choice(WORDS)}, "{i % 5}" {rng.choice(WORDS)}'
        x = "" if i % 11 == 5 else f"{rng.uniform(-50, 50):.3f}"
        rows.append([str(i), name, quoted, x])
    return rows


def shapes():
    rng = random.Random(61)
    header = ["id", "name", "quoted", "x"]
    table = []
    table.append(("mixed", write("mixed.csv", header, mixed_rows(rng, 300)), 4, {0, 3}))
    table.append(("no final line end", write("open_end.csv", header, mixed_rows(rng, 40), False),
                  4, {0, 3}))
    one = [["5", "only", "a, b", "2.5"]]
    table.append(("one row", write("one.csv", header, one), 4, {0, 3}))
    table.append(("one row, no line end", write("one_open.csv", header, one, False), 4, {0, 3}))
    big = [[str(i), "" if i % 53 == 0 else f"w{rng.randrange(3000)}", str(rng.randrange(977)),
            "" if i % 101 == 0 else f"{rng.randrange(8000) / 8}", str(i * 3)]
           for i in range(700000)]
    table.append(("large", write("large.csv", ["id", "name", "a", "b", "c"], big), 5,
                  {0, 2, 3, 4}))
    return table


def check(where, path, out, numbers, width):
    if not os.path.exists(out):
        fail(where, "no output")
        return
    with open(out, encoding="utf-8") as f:
        shape, cols = columns(f.read())
    with open(path, newline="") as f:
        ref = list(csv.reader(f))[1:]
    if shape != (len(ref), width) or len(cols) != width:
        fail(where, f"shape {shape}, {len(cols)} columns, csv {len(ref)} x {width}")
        return
    for fault in cell_faults(cols, ref, numbers):
        fail(where, fault)


def run(table, threads, tunables):
    tag = f"{threads}{'p' if tunables else ''}"
    prog = os.path.join(SCRATCH, f"load_{tag}.ov")
    outs = []
    with open(prog, "w") as f:
        f.write(DIRTY)
        for name, path, _, _ in table:
            out = f"{path}.{tag}.out"
            outs.append(out)
            # Each table's frame is freed before the next is loaded.
            f.write(dump_program(path, out) + "df = 0;\n")
    r, errors = run_program(TORVIK, prog, threads, SCRATCH, tunables)
    if r.returncode != 0 or errors:
        fail(f"{threads} threads {tunables}", f"rc {r.returncode} {errors[:3]}")
    for (name, path, width, numbers), out in zip(table, outs):
        check(f"{name}, {threads} threads {tunables}", path, out, numbers, width)


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    table = shapes()
    for threads in (1, 4):
        run(table, threads, "")
        run(table, threads, "glibc.malloc.perturb=165")
    if failures:
        print("\n".join(failures[:40]))
        sys.exit(1)
    shutil.rmtree(SCRATCH, ignore_errors=True)
    print("reused_memory: all cells as csv reads them")


if __name__ == "__main__":
    main()
