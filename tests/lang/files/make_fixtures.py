#!/usr/bin/env python3
"""Builds the files of single values that the files tests read and compare with,
byte by byte from the layouts of the matrix, string and string-array files
(current header with its signature, legacy header with the magic at offset 4,
oldest 16-byte header), in little- and big-endian order.

Run from anywhere: writes tests/lang/files/fixtures/ (files the language tests
load) and tests/unit/files/expected/ (the exact bytes the writers must give).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
EXPECTED = os.path.join(HERE, "..", "..", "unit", "files", "expected")

MATRIX, STRING_ARRAY, STRING = 0xABCDEF01, 0xABCDEF03, 0xABCDEF04
LEGACY_MATRIX, LEGACY_STRING, LEGACY_PROC = 0xEECDCDCD, 0xEECFCFCF, 0xEECECECE
DEFAULT_MISSING = struct.pack("<Q", 0x7FFFFFFF0000FFFF)


def words(order, *values):
    return struct.pack(order + "%dI" % len(values), *values)


def doubles(order, values):
    return struct.pack(order + "%dd" % len(values), *values)


def common(order, magic, version, byte_order=None, bit_order=0):
    if byte_order is None:
        byte_order = 0 if order == "<" else 0xFFFFFFFF
    # The signature and order words read the same in either order.
    return (words("<", 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, byte_order, bit_order)
            + words(order, magic, version, 0))


def pad(block, size):
    assert len(block) <= size
    return block + bytes(size - len(block))


def dims_of(rows, cols):
    if rows == 1 and cols == 1:
        return 0
    if rows < 2 and cols >= 2:
        return 1
    return 2


def dim_words(order, d, rows, cols):
    return {0: b"", 1: words(order, cols, 0), 2: words(order, rows, cols)}[d]


def matrix_file(rows, cols, real, imag=None, order="<", bit_order=0):
    """Current matrix file; elements row by row, real parts then imaginary ones."""
    d = dims_of(rows, cols)
    offset = 128 if d == 0 else 136
    head = common(order, MATRIX, 1, bit_order=bit_order) + words(
        order, 1, 1008, 8, 1 if imag else 0, 1, d, 1, 0, offset)
    data = doubles(order, real + (imag or []))
    return pad(head, 128) + dim_words(order, d, rows, cols) + data


def array_file(orders, values, order="<"):
    d = len(orders)
    offset = (128 + 4 * d + 7) // 8 * 8
    head = common(order, MATRIX, 1) + words(order, 1, 1008, 8, 0, 1, d, 1, 0, offset)
    sizes = words(order, *orders)
    return pad(pad(head, 128) + sizes, offset) + doubles(order, values)


def legacy_matrix(rows, cols, real, imag=None, order="<"):
    d = dims_of(rows, cols)
    head = words(order, 0, LEGACY_MATRIX, 3, 1, 1, 1 if imag else 0, d, 128 if d == 0 else 136)
    return pad(head, 128) + dim_words(order, d, rows, cols) + doubles(order, real + (imag or []))


def string_words(text):
    raw = text.encode() + b"\0"
    return raw + bytes(-len(raw) % 8), len(raw)


def string_file(text):
    data, length = string_words(text)
    head = common("<", STRING, 1) + words("<", 0, 1, len(data) // 8, length, 0, 0, 0, 0, 128)
    return pad(head, 128) + data


def legacy_string(text, order="<"):
    data, length = string_words(text)
    head = words(order, 0, LEGACY_STRING, 3, 1, 1, len(data) // 8, length, 0)
    return pad(head, 128) + data


def packed_texts(texts):
    """Entries {offset, size with NUL} and the text area as the engine packs a
    string array: texts one after the other, zero padding to whole words
    (counted with the 16-byte entries of the value in memory)."""
    entries, area = [], b""
    for t in texts:
        raw = t.encode() + b"\0"
        entries.append((len(area), len(raw)))
        area += raw
    total = 16 * len(texts) + len(area)
    area += bytes(-total % 8)
    return entries, area


def string_array_file(rows, cols, texts, order="<", entries=None):
    got, area = packed_texts(texts)
    entries = entries or got
    d = dims_of(rows, cols)
    table = b"".join(words(order, o, s) for o, s in entries)
    head = common(order, STRING_ARRAY, 1) + words(
        order, 0, 1, (len(table) + len(area)) // 8, 0, 0, d, 1, 0, 128 if d == 0 else 136)
    return pad(head, 128) + dim_words(order, d, rows, cols) + table + area


def oldest_a(magic, rows, cols, text_bytes, flag, data):
    return struct.pack("<5H", magic, rows, cols, text_bytes, flag) + bytes(6) + data


def oldest_b(magic, flag, rows, cols, text_bytes, data):
    return struct.pack("<2H3I", magic, flag, rows, cols, text_bytes) + data


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def expected_writes():
    """What the writers must give for the table of values of the unit test."""
    c_real, c_imag = [1.0, 2.0, 3.0, 4.0, 5.0, 6.0], [0.5, -1.0, 0.0, 2.0, 0.0, -3.0]
    five = [1.0, 2.0, 3.0, 4.0, 5.0]
    out = {
        "m11_96.fmt": matrix_file(1, 1, [2.5]),
        "m15_96.fmt": matrix_file(1, 5, five),
        "m51_96.fmt": matrix_file(5, 1, five),
        "c32_96.fmt": matrix_file(3, 2, c_real, c_imag),
        "a234_96.fmt": array_file([2, 3, 4], [float(i) for i in range(1, 25)]),
        "s_96.fst": string_file("hello"),
        "m11_92.fmt": legacy_matrix(1, 1, [2.5]),
        "m15_92.fmt": legacy_matrix(1, 5, five),
        "m51_92.fmt": legacy_matrix(5, 1, five),
        "c32_92.fmt": legacy_matrix(3, 2, c_real, c_imag),
        "s_92.fst": legacy_string("hello"),
        "sa11.fst": string_array_file(1, 1, [""]),
        "sa22.fst": string_array_file(2, 2, ["a", "bb", "ccc", ""]),
        "empty.fmt": pad(matrix_file(1, 1, [0.0])[:128], 128) + DEFAULT_MISSING,
    }
    assert len(out["m11_96.fmt"]) == 136 and len(out["a234_96.fmt"]) == 144 + 24 * 8
    assert len(out["sa11.fst"]) == 128 + 8 + 8
    return out


def load_fixtures():
    """Files of every generation and byte order for the loaders."""
    m23 = [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]
    good = matrix_file(2, 3, m23)
    huge = bytearray(good)
    huge[128:136] = words("<", 100000, 100000)
    bad_table = string_array_file(1, 2, ["ab", "c"], entries=[(0, 3), (6, 40)])
    out = {
        "be_matrix.fmt": matrix_file(2, 3, m23, order=">"),
        "be_complex.fmt": matrix_file(1, 2, [1.5, -2.0], [0.25, 4.0], order=">"),
        # Three rows for reads of a complex matrix file in blocks (datasets tests).
        "be_complex_rows.fmt": matrix_file(3, 2, [1.0, 2.0, 3.0, 4.0, 5.0, 6.0],
                                           [-1.5, -2.5, -3.5, -4.5, -5.5, -6.5], order=">"),
        "be_array.fmt": array_file([2, 1, 3], [1.0, 2.0, 3.0, 4.0, 5.0, 6.0], order=">"),
        "be_strings.fst": string_array_file(2, 2, ["north", "", "south", "east"], order=">"),
        "be_legacy.fmt": legacy_matrix(2, 2, [1.0, -1.0, 0.5, 8.0], order=">"),
        "be_legacy_string.fst": legacy_string("big end", order=">"),
        "legacy_string.fmt": legacy_string("in a matrix file"),
        "legacy_proc.fmt": pad(words("<", 0, LEGACY_PROC, 8, 1, 8, 26, 1, 4), 128) + bytes(8),
        "oldest_a.fmt": oldest_a(0xDDDD, 2, 2, 0, 0, doubles("<", [1.0, 2.0, 3.0, 4.0])),
        "oldest_complex.fmt": oldest_b(0xEEDD, 0x8086, 1, 2, 0,
                                       doubles("<", [1.0, 2.0, -1.0, 0.5])),
        "oldest_string.fst": oldest_b(0xEEDF, 141, 1, 6, 8, b"older\0\0\0"),
        "oldest_proc.fmt": oldest_b(0xEEDE, 0, 1, 1, 0, bytes(8)),
        "UPPER.FMT": matrix_file(1, 2, [7.0, 8.0]),
        "noext": good,
        "bit_reversed.fmt": matrix_file(2, 3, m23, bit_order=0xFFFFFFFF),
        "truncated.fmt": good[:-8],
        "header_only.fmt": good[:100],
        "huge.fmt": bytes(huge),
        "bad_table.fst": bad_table,
        "unknown_magic.fmt": pad(common("<", 0xABCDEF07, 1), 128),
        "empty_matrix.fmt": pad(matrix_file(1, 1, [0.0])[:128], 128) + DEFAULT_MISSING,
    }
    return out


def text_fixtures():
    """Text files of numbers for asciiload: each reader's cases."""
    comment = b"/* numbers */ 1 2 3"
    return {
        "blanks.txt": b"1 2 3\n",
        "commas.txt": b"1,2,3\n",
        "seven.txt": b"7\n",
        "seven_comma.txt": b"7,",
        "complex.txt": b"1+2i 3\n",
        "dot_word.txt": b". 4 abcdefghij\n",
        "empty.txt": b"",
        # A whole page: the text ends where the mapping's zero page begins.
        "page.txt": comment + b" " * (4096 - len(comment)),
        "page_less.txt": comment + b" " * (4095 - len(comment)),
        # The number 12345.678 starts 6 bytes before the end of the first 64 KiB block.
        "boundary.txt": b" " * 65530 + b"12345.678 1\n",
        # Commas: plain numbers between white space and commas (read without
        # the general reader), then files whose other tokens the general
        # reader reads its own way, before or after the first comma.
        "commas_plain.txt": b"1, 2\t,3\n4,,5\r\n-0.5e1,.25\n,1234567890123456789012\n",
        "commas_boundary.txt": b" " * 65530 + b"12345.678,1",
        "comma_complex.txt": b"1,2i\n",
        "complex_comma.txt": b"2i 3,4\n",
        "comma_comment.txt": b"1,2 /* 3 */ 4 @ 5 @,6\n",
        "comma_dot.txt": b"1,.,3\n",
        "comma_hex.txt": b"1,0x10,3",
        "comma_word.txt": b"1,abc,3\n",
        "comma_huge.txt": b"1e999,2\n",
        # 40000 plain numbers, more than a block, then a complex one.
        "comma_late_complex.txt": b"1," * 40000 + b"2i\n",
    }


def main():
    os.makedirs(FIXTURES, exist_ok=True)
    os.makedirs(EXPECTED, exist_ok=True)
    for name, data in expected_writes().items():
        write(EXPECTED, name, data)
    for name, data in list(load_fixtures().items()) + list(text_fixtures().items()):
        write(FIXTURES, name, data)


if __name__ == "__main__":
    main()
