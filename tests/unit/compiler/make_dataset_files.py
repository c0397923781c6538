#!/usr/bin/env python3
"""Writes the expected bytes of created data sets (expected_datasets/) and the
foreign and oldest-format fixtures of the language tests
(tests/lang/datasets/fixtures/), field by field from the layout tables of the
data set formats: the current header (signature, magic 0xABCDEF02 at 28,
fields at 40-87, 32-byte names), the older one (magic 0xEECACACA at 4,
8-byte names) and the oldest one (rows only, header in a ".dht" file)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECTED = os.path.join(HERE, "expected_datasets")
FIXTURES = os.path.join(HERE, "..", "..", "lang", "datasets", "fixtures")
TYPE_CODE = {2: 12, 4: 1004, 8: 1008}


def variable_block(names, types, width):
    out = b"".join(n.encode().ljust(width, b"\0")[:width] for n in names)
    out += bytes(types)
    return out + b"\0" * (-len(types) % 8)


def current(names, types, size, rows, cplx=0, order="<"):
    v = len(names)
    hlen = 128 + 32 * v + (v + 7) // 8 * 8
    w = lambda x: struct.pack(order + "I", x)
    h = w(0xFFFFFFFF) + w(0) + w(0xFFFFFFFF) + w(0) + w(0xFFFFFFFF)
    h += b"\xff" * 4 if order == ">" else w(0)  # byte-order word
    h += w(0) + w(0xABCDEF02) + w(1) + w(0)
    h += w(1) + w(TYPE_CODE[size]) + w(size) + w(cplx) + w(2) + w(2) + w(1) + w(0)
    h += w(hlen) + w(0) + w(rows) + w(v) + b"\0" * 40
    assert len(h) == 128
    return h + variable_block(names, types, 32)


def format92(names, types, size, rows, cplx=0, order="<"):
    v = len(names)
    hlen = 128 + 8 * v + (v + 7) // 8 * 8
    w = lambda x: struct.pack(order + "I", x)
    h = w(0) + w(0xEECACACA) + w(3) + w(1) + w(1) + w(rows) + w(v) + w(cplx) + w(size)
    h += w(hlen) + b"\0" * 88
    assert len(h) == 128
    return h + variable_block(names, types, 8)


def shorts(values, order="<"):
    return b"".join(struct.pack(order + "h", x) for x in values)


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    # Names from a string array, 2-byte elements; the rows 1 2, 2.5 -2.5,
    # missing 40000, -40000 32767 narrow to 1 2, 3 -2, -32768 -32768,
    # -32768 32767.
    write(EXPECTED, "names.dat",
          current(["age", "INCOME"], [0, 1], 2, 4)
          + shorts([1, 2, 3, -2, -32768, -32768, -32768, 32767]))
    # NUMVAR 100 VARIABLE: prefix VARIA, names VARIA001 ... VARIA100, 4-byte
    # floats; one row 0.5 ... 50.0 in steps of 0.5 and the missing value as the
    # last, stored as the float bits 0x7FFFFFF8.
    row = b"".join(struct.pack("<f", 0.5 * (i + 1)) for i in range(99)) + struct.pack("<I", 0x7FFFFFF8)
    write(EXPECTED, "numvar.dat",
          current(["VARIA%03d" % i for i in range(1, 101)], [1] * 100, 4, 1) + row)
    # NUMVAR 3 $ abc: ABC1 ... ABC3, character variables.
    write(EXPECTED, "numvar_char.dat", current(["ABC1", "ABC2", "ABC3"], [0, 0, 0], 4, 0))
    # Format 92, OUTVAR over two lines after an @ comment, then OUTTYP D; one
    # row of doubles.
    write(EXPECTED, "outvar92.dat",
          format92(["AGE", "NAME", "WEIGHT", "HEIGHT"], [1, 0, 1, 1], 8, 1)
          + struct.pack("<4d", 1, 2, 3, 4))
    # OUTVAR followed directly by OUTTYP: both words become variables, 4-byte
    # floats stay; names are kept to 8 characters also in the current format.
    write(EXPECTED, "outvar_outtyp.dat",
          current(["A", "LONGVARI", "OUTTYP", "I"], [1, 1, 1, 1], 4, 0))
    # Format 92 with 9 variables: header length 128 + 72 + 16 = 216.
    write(EXPECTED, "nine92.dat", format92(["X%d" % i for i in range(1, 10)], [1] * 9, 4, 0))

    # A big-endian data set: variables A (numeric), NAME (character, 8
    # characters "abcdefgh"), B (numeric); 8-byte elements, 2 rows.
    rows = struct.pack(">d", 1.5) + b"abcdefgh" + struct.pack(">d", -2.0)
    rows += struct.pack(">d", 3.0) + b"ijklmnop" + struct.pack(">d", 1e300)
    write(FIXTURES, "be_mixed.dat", current(["A", "NAME", "B"], [1, 0, 1], 8, 2, order=">") + rows)
    # A big-endian 4-byte data set holding a float NaN and 2.25, format 92.
    write(FIXTURES, "be_float92.dat",
          format92(["X", "Y"], [1, 1], 4, 1, order=">") + struct.pack(">I", 0x7FC00000) + struct.pack(">f", 2.25))
    # Big-endian data sets with a character column, for writes in the file's
    # order: 4-byte elements in format 92 (X numeric, name character, one row
    # 1.5 "abcd"), 2-byte elements (N numeric, c character, one row 7 "xy"), and
    # a complex 4-byte one (Z numeric, t character, one row 1+2i "abcd" "efgh").
    write(FIXTURES, "be_char4_92.dat",
          format92(["X", "name"], [1, 0], 4, 1, order=">") + struct.pack(">f", 1.5) + b"abcd")
    write(FIXTURES, "be_char2.dat",
          current(["N", "c"], [1, 0], 2, 1, order=">") + struct.pack(">h", 7) + b"xy")
    write(FIXTURES, "be_cplx_char.dat",
          current(["Z", "t"], [1, 0], 4, 1, cplx=1, order=">") + struct.pack(">2f", 1.0, 2.0)
          + b"abcdefgh")
    # The oldest format: rows of 2-byte integers in the data file, the header
    # (magic 0xEEDA, element size, variables, flags) in old.dht; "code" is a
    # character variable (lower case).
    dht = struct.pack("<HHII", 0xEEDA, 2, 0, 2) + b"\0" * 16 + struct.pack("<H", 0)
    dht = dht.ljust(128, b"\0") + b"AGE\0\0\0\0\0" + b"code\0\0\0\0"
    write(FIXTURES, "old.dht", dht)
    write(FIXTURES, "old.dat", shorts([7, 1, -3, 2, 32767, -32768]))
    # A current-format data set 8 bytes longer than its header says.
    write(FIXTURES, "longer.dat", current(["X"], [1], 8, 1) + struct.pack("<2d", 4.0, 5.0))
    # A complex data set whose header counts 3 rows where the file holds 2.
    write(FIXTURES, "short_complex.dat", current(["A"], [1], 8, 3, cplx=1) + struct.pack("<4d", 1, -1, 2, -2))
    # A header whose variable count (2^31) the file cannot hold.
    write(FIXTURES, "hostile.dat", current(["X"], [1], 8, 1)[:84] + struct.pack("<I", 0x80000000)
          + current(["X"], [1], 8, 1)[88:])


if __name__ == "__main__":
    main()
