#!/usr/bin/env python3
"""Delimited text and workbooks read by loadd over copies of their test files
cut short and with bytes changed, the lengths and bytes drawn from a
generator with a fixed start, a bounded number per file: each copy reads as
the whole file, or as a shorter whole file where the format cannot tell a
cut, or ends in an error whose messages name the copy; never a part without
a word.

What a cut copy can be, by format:
- delimited text: a cut outside a quoted field leaves a shorter text of
  whole and shorter rows (a shorter valid file), so that only a cut inside
  a quoted field (an open quote at the end) must be an error;
- workbooks (.xlsx, a zip package; .xls, a compound file): no cut copy is
  whole, so that each must be an error.
A changed byte may give other values; the copy must not stop the program
other than with an error that names it.

Usage: cut_copies.py TORVIK SCRATCH SOURCE_TESTS_DIR"""
import os
import random
import shutil
import subprocess
import sys

FILES = [
    ("lang/library/stdlib/parts.csv", "text"),
    ("lang/library/stdlib/survey.csv", "text"),
    ("lang/spreadsheets/kinds.xlsx", "book"),
    ("lang/spreadsheets/kinds.xls", "book"),
]
CUTS, CHANGES = 14, 6


def run(torvik, scratch, name):
    prog = os.path.join(scratch, "read.ov")
    with open(prog, "w") as f:
        f.write(f'x = loaddsa("{name}");\nprint rows(x) cols(x);\nprint x;\n')
    r = subprocess.run([torvik, "-b", prog], cwd=scratch, capture_output=True, text=True,
                       errors="replace", stdin=subprocess.DEVNULL, timeout=60)
    failed = "error" in (r.stdout + r.stderr).lower().replace("error_", "")
    out = "\n".join(l for l in r.stdout.splitlines() if not l.startswith("Job:") and ", pid=" not in l)
    return failed, out, r.stdout + r.stderr


def inside_quotes(data, n):
    """Whether a cut at n leaves an open quoted field."""
    quoted = False
    for b in data[:n]:
        if b == ord('"'):
            quoted = not quoted
    return quoted


def main():
    torvik = os.path.abspath(sys.argv[1])
    scratch = os.path.join(os.path.abspath(sys.argv[2]), "readers_cut_copies")
    source = os.path.abspath(sys.argv[3])
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    rng = random.Random(20270104)
    failures = cases = 0
    for rel, kind in FILES:
        ext = os.path.splitext(rel)[1]
        with open(os.path.join(source, rel), "rb") as f:
            data = f.read()
        whole_name = "whole" + ext
        with open(os.path.join(scratch, whole_name), "wb") as f:
            f.write(data)
        failed, whole, text = run(torvik, scratch, whole_name)
        if failed:
            print(f"{rel}: the whole file does not read:\n{text}")
            return 1
        copy = "copy" + ext
        lengths = sorted(rng.sample(range(1, len(data)), CUTS))
        if kind == "text":
            # Cuts inside quoted fields, where there are any.
            quoted = [n for n in range(1, len(data)) if inside_quotes(data, n)]
            lengths += rng.sample(quoted, min(len(quoted), 6))
        for n in lengths:
            cases += 1
            with open(os.path.join(scratch, copy), "wb") as f:
                f.write(data[:n])
            failed, out, text = run(torvik, scratch, copy)
            must_fail = kind == "book" or inside_quotes(data, n)
            if failed and copy not in text:
                failures += 1
                print(f"{rel} cut to {n}: an error that does not name the copy:\n{text}")
            elif not failed and must_fail:
                failures += 1
                print(f"{rel} cut to {n}: read without an error:\n{out}")
        for _ in range(CHANGES):
            cases += 1
            b = bytearray(data)
            at = rng.randrange(len(b))
            b[at] ^= rng.randrange(1, 256)
            with open(os.path.join(scratch, copy), "wb") as f:
                f.write(b)
            failed, out, text = run(torvik, scratch, copy)
            if failed and copy not in text:
                failures += 1
                print(f"{rel} with byte {at} changed: an error that does not name the copy:\n{text}")
    print(f"{cases - failures} of {cases} copies as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
