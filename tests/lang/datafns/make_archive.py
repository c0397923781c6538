#!/usr/bin/env python3
"""Writes a data archive from the format's own tables, independently of the
engine: the 40-byte common header, the archive record (the 88-byte record of
version 2 or the 84-byte record of version 1), the data of each variable and
the directory of 144-byte entries, in either byte order.

    make_archive.py OUT [--big] [--version 1|2]

The committed fixtures twin_little.oda, twin_big.oda and twin_version1.oda
are its output for the three forms.

The variables (the tests expect exactly these):
  m    2 x 3 real matrix 1..6
  z    2 x 2 complex matrix (1+2i, 3; 4, 5-1i)
  s    the string "hello"
  sa   2 x 1 string array ("a", "bc"), 16-byte pairs
  sa4  the same string array with 32-bit pairs (intWidth 4)
  arr  2 x 3 x 4 array holding 1..24
  sp   3 x 3 real sparse matrix, 2 at (1,1) and 4 at (3,3), row capacities
       1, 0, 1, no diagonal or block arrays (a 284-byte record)
  e    an empty matrix (no data)
"""
import struct
import sys


def build(big, version):
    o = ">" if big else "<"
    data = bytearray()
    entries = []

    def add(name, kind, elem, payload, ndims=0, cplx=0, width=8, rows=0, cols=0):
        entries.append((kind, elem, ndims, cplx, width, rows, cols, len(entries) + 1,
                        len(data), len(payload), name))
        data.extend(payload)

    def doubles(values):
        return struct.pack(o + "%dd" % len(values), *values)

    add("m", 30, 10, doubles([1, 2, 3, 4, 5, 6]), rows=2, cols=3)
    add("z", 30, 10, doubles([1, 3, 4, 5, 2, 0, 0, -1]), cplx=1, rows=2, cols=2)
    add("s", 40, 0, b"hello\0\0\0", cols=6)
    texts = b"a\0bc\0"
    add("sa", 50, 0, struct.pack(o + "4Q", 0, 2, 2, 3) + texts + b"\0" * 3, rows=2, cols=1)
    add("sa4", 50, 0, struct.pack(o + "4I", 0, 2, 2, 3) + texts, width=4, rows=2, cols=1)
    add("arr", 20, 10, doubles([2, 3, 4] + list(range(1, 25))), ndims=3)
    sp = struct.pack(o + "I", 2)  # presence: a table with row lists
    sp += struct.pack(o + "8I", 3, 0, 0, 0, 0, 0, 0, 0)  # valid, general, real
    sp += struct.pack(o + "8Q", 3, 3, 0, 0, 0, 0, 3, 0)
    sp += struct.pack(o + "4Q", 3, 3, 2, 0)
    sp += struct.pack(o + "5Q", 3, 1, 1, 0, 0) + doubles([2]) + struct.pack(o + "Q", 0)
    sp += struct.pack(o + "5Q", 3, 0, 0, 0, 0)
    sp += struct.pack(o + "5Q", 3, 1, 1, 0, 0) + doubles([4]) + struct.pack(o + "Q", 2)
    assert len(sp) == 284
    add("sp", 60, 10, sp, rows=3, cols=3)
    add("e", 30, 10, b"")

    base = 128 if version == 2 else 124
    header = struct.pack(o + "10I", 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF,
                         0xFFFFFFFF if big else 0, 0, 0xABCDEF08, version, 0)
    fields = (struct.pack(o + "II", 1, 0), struct.pack(o + "q", len(entries)),
              struct.pack(o + "I", base) + b"\0" * 28, struct.pack(o + "QQ", len(data), 0),
              b"\0" * 16)
    if version == 2:
        record = fields[0] + b"\0" * 8 + b"".join(fields[1:])
        assert len(record) == 88
    else:
        record = fields[0] + b"\0" * 4 + b"".join(fields[1:])
        assert len(record) == 84
    directory = bytearray()
    for kind, elem, ndims, cplx, width, rows, cols, index, offset, size, name in entries:
        directory += struct.pack(o + "6I5Q", kind, elem, ndims, cplx, width, 0, rows, cols,
                                 index, offset, size)
        directory += name.encode().ljust(80, b"\0")
    assert len(directory) == 144 * len(entries)
    return header + record + bytes(data) + bytes(directory)


def main():
    args = sys.argv[1:]
    out = args[0]
    big = "--big" in args
    version = int(args[args.index("--version") + 1]) if "--version" in args else 2
    with open(out, "wb") as f:
        f.write(build(big, version))


if __name__ == "__main__":
    main()
