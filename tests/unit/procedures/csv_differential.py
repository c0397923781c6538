#!/usr/bin/env python3
"""dlcsvload against Python's csv module: 300 seeded random files written by
csv.writer (quoting styles, CRLF or LF line ends, a byte-order mark, ragged
rows, the separators comma, tab, semicolon, space and colon), read by the
loader through ctypes and by csv.reader. Texts must match field for field
(rows padded with empty strings to the widest), numbers bit for bit with
float() (empty, "NA", "N/A" and "." the missing value); then six files of
plain numbers of 16 to 19 digits, halfway points between doubles among
them, read by the loader's quick line read. The loads run once in
the C locale and once under a comma-decimal locale, which must give the same
bits.

    csv_differential.py LIBORVIK SCRATCH
"""
import csv
import ctypes
import json
import os
import random
import shutil
import struct
import subprocess
import sys

SEPARATORS = [",", "\t", ";", " ", ":"]
MISSING = 0x7FFFFFFF00000000
FILES = 300


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def random_text(rng, sep):
    """A text with no line break and no white space at either end; the
    separator and the quote appear inside."""
    alphabet = "abcxyz019 .-" + sep + '"' + "\u00e9\u20ac"
    n = rng.randint(0 if sep != " " else 1, 12)
    t = "".join(rng.choice(alphabet) for _ in range(n)).strip()
    if sep == " " and not t:
        t = "w"
    return t


def random_number(rng, sep):
    """A number text that float() and the loader read alike, or a missing one."""
    k = rng.randrange(10)
    x = rng.choice([rng.uniform(-1e6, 1e6), rng.random(), rng.uniform(-1, 1) * 10 ** rng.randint(-300, 300)])
    if k == 0:
        return repr(x)
    if k == 1:
        return "%.3e" % x
    if k == 2:
        return "%g" % x
    if k == 3:
        return str(rng.randint(-10 ** 6, 10 ** 6))
    if k == 4:
        return "%.17g" % x
    if k == 5:
        return rng.choice([".5", "5.", "+1.25", "-.75", "+.5", "0", "-0", "1e-320", "2.5E+10"])
    if k == 6:
        return "" if sep != " " else "NA"
    if k == 7:
        return rng.choice(["NA", "N/A", "."])
    return "%.6f" % x


def make_file(path, rng, numeric):
    sep = rng.choice(SEPARATORS)
    quoting = rng.choice([csv.QUOTE_MINIMAL, csv.QUOTE_ALL])
    if sep == " " and quoting == csv.QUOTE_ALL and rng.random() < 0.5:
        quoting = csv.QUOTE_MINIMAL
    terminator = rng.choice(["\n", "\r\n"])
    width = rng.randint(1, 6)
    rows = []
    for _ in range(rng.randint(1, 25)):
        w = width if rng.random() < 0.8 else rng.randint(1, width)
        make = random_number if numeric else random_text
        rows.append([make(rng, sep) for _ in range(w)])
    bom = rng.random() < 0.2
    with open(path, "w", newline="", encoding="utf-8-sig" if bom else "utf-8") as f:
        csv.writer(f, delimiter=sep, quotechar='"', quoting=quoting, lineterminator=terminator,
                   doublequote=True).writerows(rows)
    return {"sep": sep, "numeric": numeric}


def long_number(rng):
    """A plain number of 16 to 19 significant digits, which the loader's quick
    read converts itself: a double written to round-trip, digits with the
    point anywhere, an integer past 2^53 (exactly halfway between two doubles
    among them), or a value a few units from such a halfway point."""
    k = rng.randrange(5)
    sign = rng.choice(["", "-"])
    if k == 0:
        return sign + repr(rng.uniform(0, 1) * 10 ** rng.randint(-3, 5))
    if k == 1:
        digits = str(rng.randrange(10 ** 16, 10 ** rng.randint(17, 19)))
        point = rng.randint(1, len(digits))
        return sign + digits[:point] + ("." + digits[point:] if point < len(digits) else "")
    if k == 2:
        return sign + str(2 ** rng.randint(53, 62) + rng.choice([1, 3, 5, -1, -3]) * 2 ** rng.randint(0, 8))
    if k == 3:
        return sign + "0." + str(rng.randrange(10 ** 16, 10 ** 19))
    # Halfway between two doubles d and the next, in 19 digits at most.
    e = rng.randint(54, 63)
    m = (2 ** 53 + rng.randrange(2 ** 52)) * 2 + 1
    v = m * 2 ** (e - 54)
    text = str(v + rng.choice([0, 0, 1, -1]))
    return sign + text if len(text) <= 19 else sign + text[:19]


def make_long_file(path, rng):
    rows = [[long_number(rng) for _ in range(5)] for _ in range(3000)]
    with open(path, "w", newline="") as f:
        csv.writer(f, lineterminator=rng.choice(["\n", "\r\n"])).writerows(rows)
    return {"sep": ",", "numeric": True}


def python_reading(path, sep):
    with open(path, newline="", encoding="utf-8-sig") as f:
        return [row for row in csv.reader(f, delimiter=sep, quotechar='"', doublequote=True)]


# The loader through ctypes: one call with the 29 cells.
def load(lib, path, sep, numeric):
    c = [ctypes.c_double(0) for _ in range(30)]
    zero = (ctypes.c_double * 1)(0)
    nzero = ctypes.c_double(0)
    name = ctypes.create_string_buffer(path.encode())
    sep_cell = ctypes.create_string_buffer(sep.encode(), 8)
    quote_cell = ctypes.create_string_buffer(b'"', 8)
    mode = ctypes.c_double(2 if numeric else 0)
    kind = ctypes.c_double(1 if numeric else 0)
    skip, header, first, count = (ctypes.c_double(v) for v in (0, 0, 0, -1))
    ref = ctypes.byref
    lib.dlcsvload(ref(c[1]), ref(c[2]), ref(c[3]), ref(c[4]), name, ref(mode), ref(kind), zero,
                  ref(nzero), zero, ref(nzero), zero, ref(nzero), sep_cell, quote_cell, ref(skip),
                  ref(header), ref(first), ref(count), *[ref(c[i]) for i in range(20, 30)])
    address = lambda cell: struct.unpack("<Q", struct.pack("<d", cell.value))[0]
    out = {"status": c[1].value}
    if numeric:
        rows, cols = int(c[28].value), int(c[29].value)
        m = ctypes.cast(address(c[27]), ctypes.POINTER(ctypes.c_uint64)) if rows else None
        out["matrix"] = [[m[r * cols + j] for j in range(cols)] for r in range(rows)]
    else:
        rows, cols = int(c[25].value), int(c[26].value)
        block = address(c[24])
        texts = []
        for i in range(rows * cols):
            off, size = struct.unpack("<QQ", ctypes.string_at(block + 16 * i, 16))
            texts.append(ctypes.string_at(block + 16 * rows * cols + off, size - 1).decode("utf-8"))
        out["strings"] = [texts[r * cols:(r + 1) * cols] for r in range(rows)]
    # The blocks belong to the caller; these few stay until the worker ends.
    return out


def worker(lib_path, listing):
    if os.environ.get("LC_ALL"):
        libc = ctypes.CDLL(None)
        libc.setlocale.restype = ctypes.c_char_p
        if not libc.setlocale(6, b""):  # LC_ALL
            print("cannot set the locale", file=sys.stderr)
            sys.exit(2)
    lib = ctypes.CDLL(lib_path)
    results = []
    for item in json.load(open(listing)):
        results.append(load(lib, item["path"], item["sep"], item["numeric"]))
    json.dump(results, sys.stdout)


def expected(item):
    rows = python_reading(item["path"], item["sep"])
    width = max(len(r) for r in rows)
    if not item["numeric"]:
        return [r + [""] * (width - len(r)) for r in rows]
    def number(t):
        return MISSING if t in ("", "NA", "N/A", ".") else bits(float(t))
    return [[number(t) for t in r] + [MISSING] * (width - len(r)) for r in rows]


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "--worker":
        worker(sys.argv[2], sys.argv[3])
        return 0
    lib_path, scratch = sys.argv[1], os.path.join(sys.argv[2], "csv_differential")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    rng = random.Random(20261227)
    items = []
    for i in range(FILES):
        path = os.path.join(scratch, "f%03d.csv" % i)
        info = make_file(path, rng, numeric=i % 2 == 1)
        info["path"] = path
        items.append(info)
    for i in range(6):
        path = os.path.join(scratch, "long%d.csv" % i)
        info = make_long_file(path, rng)
        info["path"] = path
        items.append(info)
    listing = os.path.join(scratch, "files.json")
    json.dump(items, open(listing, "w"))

    runs = {"C": dict(os.environ, LC_ALL="C")}
    locales = os.path.join(sys.argv[2], "locales")
    if not os.path.isdir(os.path.join(locales, "de_DE.UTF-8")):
        os.makedirs(locales, exist_ok=True)
        subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8",
                        os.path.join(locales, "de_DE.UTF-8")], capture_output=True)
    if os.path.isdir(os.path.join(locales, "de_DE.UTF-8")):
        runs["de_DE"] = dict(os.environ, LOCPATH=locales, LC_ALL="de_DE.UTF-8")
    else:
        print("no comma-decimal locale here: that run is left out")

    failures = 0
    outputs = {}
    for name, env in runs.items():
        p = subprocess.run([sys.executable, __file__, "--worker", lib_path, listing], env=env,
                           capture_output=True, text=True)
        if p.returncode != 0:
            print("worker (%s) failed: %s" % (name, p.stderr))
            return 1
        outputs[name] = json.loads(p.stdout)
        for item, got in zip(items, outputs[name]):
            want = expected(item)
            key = "matrix" if item["numeric"] else "strings"
            if got[key] != want:
                failures += 1
                print("%s (%s, separator %r): loader %r\n  python %r" %
                      (item["path"], name, item["sep"], got[key], want))
    if "de_DE" in outputs and outputs["de_DE"] != outputs["C"]:
        print("the comma-decimal locale changed the results")
        failures += 1
    print("%d files, %d runs, %d differences" % (len(items), len(runs), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
