#!/usr/bin/env python3
"""Rows that writer appends to data sets written on a big-endian machine
reach the file in big-endian order, as a reader on such a machine expects
them: numbers reversed, a character variable's text as it stands, and a
missing value in a character variable reversed like a number (8-byte
0x7FFFFFFF00000000, 4-byte float bits 0x7FFFFFF8, 2-byte -32768). The
appended bytes are read here by the layout; torvik then reads the rows back.
Then a table of big-endian data sets made here (element sizes 2, 4 and 8,
the current format and format 92, real and complex, a numeric and a
character variable) takes one row of each of several values; every stored
element is compared with the narrowing and byte order of the file layout,
and the header's row count with the rows written.

    foreign_order_writes.py TORVIK SCRATCH
"""
import os
import shutil
import struct
import subprocess
import sys

TORVIK, SCRATCH = sys.argv[1], sys.argv[2]
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "unit", "compiler"))
from make_dataset_files import current, format92  # noqa: E402
MISSING8 = struct.pack(">Q", 0x7FFFFFFF00000000)
MISSING4 = struct.pack(">I", 0x7FFFFFF8)
MISSING2 = struct.pack(">h", -32768)

# fixture, rows appended (Orvik), bytes expected after the fixture's own,
# and what torvik prints: the rows written, the rows read back and whether
# the last row's character variable reads as missing (a 2-byte -32768 reads
# as the number -32768). A text narrowed to 2 or 4 bytes is not text.
CASES = [
    ("be_mixed", 'y = 7 ~ 0 ~ -3.25; y[1, 2] = "wxyz"; z = 8 ~ miss(0, 0) ~ miss(0, 0);',
     struct.pack(">d", 7) + b"wxyz\0\0\0\0" + struct.pack(">d", -3.25)
     + struct.pack(">d", 8) + MISSING8 + MISSING8, [2, 4, 1]),
    ("be_char4_92", 'y = 2.5 ~ 0; z = miss(0, 0) ~ miss(0, 0);',
     struct.pack(">f", 2.5) + bytes(4) + MISSING4 + MISSING4, [2, 3, 1]),
    ("be_char2", 'y = -3 ~ 0; z = miss(0, 0) ~ miss(0, 0);',
     struct.pack(">h", -3) + b"\0\0" + MISSING2 + MISSING2, [2, 3, 0]),
    ("be_cplx_char", 'y = (3 - 4i) ~ 0; z = miss(0, 0) ~ miss(0, 0);',
     struct.pack(">2f", 3, -4) + bytes(8) + MISSING4 + bytes(4) + MISSING4 + bytes(4),
     [2, 3, 1]),
]

failed = 0
os.makedirs(SCRATCH, exist_ok=True)
for name, rows, expected, printed in CASES:
    target = os.path.join(SCRATCH, name + ".dat")
    shutil.copyfile(os.path.join(HERE, "fixtures", name + ".dat"), target)
    before = os.path.getsize(target)
    program = os.path.join(SCRATCH, name + ".ov")
    with open(program, "w") as f:
        f.write(f"open f = {name} for append;\n{rows}\nprint writer(f, y | z);\n"
                "call close(f);\n"
                f"open f = {name};\nx = readr(f, 10);\n"
                "print rows(x) ~ ismiss(x[rows(x), 2]);\n")
    out = subprocess.run([TORVIK, "-nb", "-b", program], cwd=SCRATCH, capture_output=True,
                         text=True, timeout=60)
    with open(target, "rb") as f:
        data = f.read()
    got = data[before:]
    numbers = [float(w) for w in out.stdout.split()]
    ok = got == expected and numbers == printed
    failed += not ok
    print(("ok " if ok else "FAIL ") + name
          + ("" if ok else f": appended {got.hex()} expected {expected.hex()}; torvik printed "
             f"{out.stdout!r} {out.stderr!r}"))

VALUES = [1.25, -2.5, "miss", 7.0, 0.0]


def element(value, size, numeric):
    """The bytes a big-endian file holds for one element written here."""
    if size == 8:
        native = MISSING8[::-1] if value == "miss" else struct.pack("<d", value)
    elif size == 4:
        native = MISSING4[::-1] if value == "miss" else struct.pack("<f", value)
    else:
        # floor(x + 0.5)
        rounded = int(value // 1 + (value % 1 >= 0.5)) if value != "miss" else 0
        native = MISSING2[::-1] if value == "miss" else struct.pack("<h", rounded)
    # Numbers are reversed; a character variable's element only when missing.
    return native[::-1] if numeric or value == "miss" else native


def orvik(value):
    return "miss(0, 0)" if value == "miss" else repr(value)


cases = 0
for size in (2, 4, 8):
    for maker in (current, format92):
        for cplx in (0, 1):
            name = f"t{size}_{maker.__name__}_{cplx}"
            target = os.path.join(SCRATCH, name + ".dat")
            with open(target, "wb") as f:
                f.write(maker(["N", "c"], [1, 0], size, 0, cplx=cplx, order=">"))
            rows = " | ".join(f"({orvik(a)} ~ {orvik(b)})" for a in VALUES for b in VALUES)
            program = os.path.join(SCRATCH, name + ".ov")
            with open(program, "w") as f:
                f.write(f"open f = {name} for append;\nprint writer(f, {rows});\ncall close(f);\n")
            out = subprocess.run([TORVIK, "-nb", "-b", program], cwd=SCRATCH, capture_output=True,
                                 text=True, timeout=60)
            with open(target, "rb") as f:
                data = f.read()
            header = len(maker(["N", "c"], [1, 0], size, 0, cplx=cplx, order=">"))
            expected = b""
            for a in VALUES:
                for b in VALUES:
                    for v, numeric in ((a, True), (b, False)):
                        expected += element(v, size, numeric)
                        if cplx:
                            expected += element(0.0, size, numeric)
            cases += len(VALUES) ** 2
            stored = data[header:]
            # The row count that close writes, in the file's order.
            count = struct.unpack_from(">I", data, 80 if maker is current else 20)[0]
            ok = (stored == expected and count == len(VALUES) ** 2
                  and [float(w) for w in out.stdout.split()] == [len(VALUES) ** 2])
            failed += not ok
            if not ok:
                k = next((i for i, (a, b) in enumerate(zip(stored, expected)) if a != b), None)
                print(f"FAIL {name}: {len(stored)} bytes stored, {len(expected)} expected, "
                      f"first difference at {k}: stored {stored.hex()} expected {expected.hex()}; "
                      f"torvik printed {out.stdout!r} {out.stderr!r}")
print(f"{cases} rows of the table, {failed} failures")
sys.exit(1 if failed else 0)
