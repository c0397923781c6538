#!/usr/bin/env python3
"""The spreadsheet procedures of liborvik against books made and read by
independent tools: openpyxl writes the .xlsx fixtures, xlwt the .xls ones;
what the procedures write is read back with openpyxl, xlrd and gnumeric's
ssconvert.

Usage: workbooks_reference.py LIBORVIK SCRATCH_DIR
"""
import ctypes as C
import datetime
import os
import re
import random
import shutil
import subprocess
import sys
import zipfile

import openpyxl
import xlrd
import xlwt
from openpyxl.chart import BarChart, Reference
from openpyxl.styles import Font, PatternFill

lib = C.CDLL(sys.argv[1])
scratch = sys.argv[2]
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
os.chdir(scratch)

MISSING = 0x7FFFFFFF00000000
failures = []


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def d(x=0.0):
    return C.c_double(x)


def ref(x):
    return C.byref(x)


def bits(x):
    return C.c_uint64.from_buffer(C.c_double(x)).value


# ---- fixtures by independent writers

def make_xlsx(path, epoch1904=False):
    wb = openpyxl.Workbook()
    if epoch1904:
        wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "Data"
    ws["A1"] = 1.5
    ws["B1"] = "hello world"
    ws["C1"] = True
    ws["D1"] = "#N/A"
    ws["D1"].data_type = "e"
    ws["A2"] = datetime.datetime(2021, 3, 2, 14, 5, 9)  # custom format
    ws["B2"] = datetime.datetime(2021, 3, 2)
    ws["B2"].number_format = "mm-dd-yy"  # built-in format 14
    ws["C2"] = 42
    ws["C2"].number_format = '"day" 0'  # d inside quotes: not a date
    ws["D2"] = 0.25
    ws["D2"].number_format = "[h]:mm"  # elapsed time: a date
    ws["E2"] = 3
    ws["E2"].number_format = "[Red]0.00"  # d inside brackets: not a date
    ws["A3"] = -7
    ws["B3"].fill = PatternFill("solid", fgColor="FFFF00")  # blank, styled
    ws["C3"] = "x"
    ws["E20"] = 7
    ws["G25"].font = Font(bold=True)  # trailing styled blank, trimmed away
    ws2 = wb.create_sheet("Only C5")
    ws2["C5"] = 3
    wb.create_sheet("Empty")
    wb.save(path)


def make_xls(path, formula=False):
    wb = xlwt.Workbook()
    ws = wb.add_sheet("Data")
    ws.write(0, 0, 1.5)
    ws.write(0, 1, "hello world")
    ws.write(0, 2, True)
    ws.write(1, 0, datetime.datetime(2021, 3, 2, 14, 5, 9),
             xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss"))
    ws.write(1, 1, datetime.datetime(2021, 3, 2), xlwt.easyxf(num_format_str="M/D/YY"))
    ws.write(2, 0, -7)
    ws.write(2, 1, "", xlwt.easyxf("pattern: pattern solid;"))
    ws.write(2, 2, "x")
    ws.write(19, 4, 7)
    ws.write(0, 255, "IV")
    if formula:
        ws.write(5, 0, xlwt.Formula("A1*2"))
    ws2 = wb.add_sheet("Only C5")
    ws2.write(4, 2, 3)
    wb.add_sheet("Empty")
    wb.save(path)


make_xlsx("book.xlsx")
make_xlsx("mac.xlsx", epoch1904=True)
make_xls("book.xls")
make_xls("formula.xls", formula=True)
shutil.copy("book.xlsx", "BOOK.XLSX")


# ---- calling the procedures

def sheet_count(name):
    n, st = d(-1), d(0)
    lib.__xlsCpGetSheetCount(name.encode(), ref(n), ref(st))
    return n.value, st.value


def sheet_size(name, sheet):
    r, c, st = d(-9), d(-9), d(-9)
    lib.__xlsCpGetSheetSize(name.encode(), ref(d(sheet)), ref(r), ref(c), ref(st))
    return r.value, c.value, st.value


def row_types(name, sheet, row):
    n, t, st = d(-9), C.c_void_p(), d(-9)
    lib.__xlsCpGetSheetTypes(name.encode(), ref(d(sheet)), ref(d(row)), ref(n), ref(t), ref(st))
    if st.value != 0:
        return st.value, None
    p = C.cast(t, C.POINTER(C.c_double))
    return st.value, [p[i] for i in range(int(n.value))]


def read_m(name, rng, sheet=1):
    data, r, c, st = C.c_void_p(), d(-9), d(-9), d(-9)
    lib.__xlsCpReadM(name.encode(), rng.encode(), ref(d(sheet)), ref(data), ref(r), ref(c), ref(st))
    if st.value != 0:
        return st.value, None
    p = C.cast(data, C.POINTER(C.c_double))
    n = int(r.value) * int(c.value)
    return st.value, (int(r.value), int(c.value), [p[i] for i in range(n)])


def strings_of(block, n):
    base = C.cast(block, C.POINTER(C.c_uint64))
    out = []
    for i in range(n):
        off, size = base[2 * i], base[2 * i + 1]
        out.append(C.string_at(block.value + 16 * n + off, size - 1).decode())
    return out


def read_sa(name, rng, sheet=1):
    data, r, c, st = C.c_void_p(), d(-9), d(-9), d(-9)
    lib.__xlsCpReadSA(name.encode(), rng.encode(), ref(d(sheet)), ref(data), ref(r), ref(c),
                      ref(st))
    if st.value != 0:
        return st.value, None
    n = int(r.value) * int(c.value)
    return st.value, (int(r.value), int(c.value), strings_of(data, n))


def write_matrix(name, rows, start, sheet=1, type_=6):
    nr, nc = len(rows), len(rows[0]) if rows else 0
    flat = (C.c_double * max(1, nr * nc))(*[x for row in rows for x in row])
    st = d(-9)
    lib.__xlsCpWrite(name.encode(), flat, start.encode(), ref(d(nr)), ref(d(nc)), ref(d(sheet)),
                     ref(d(type_)), ref(st))
    return st.value


def sa_block(texts):
    raw = [t.encode() for t in texts]
    entries, area, at = [], b"", 0
    for t in raw:
        entries.append((at, len(t) + 1))
        area += t + b"\0"
        at += len(t) + 1
    head = b"".join(o.to_bytes(8, "little") + s.to_bytes(8, "little") for o, s in entries)
    buf = C.create_string_buffer(head + area + b"\0" * 8)
    return buf


def write_strings(name, rows, start, sheet=1):
    flat = [t for row in rows for t in row]
    buf = sa_block(flat)
    st = d(-9)
    lib.__xlsCpWrite(name.encode(), buf, start.encode(), ref(d(len(rows))), ref(d(len(rows[0]))),
                     ref(d(sheet)), ref(d(15)), ref(st))
    return st.value


def write_string(name, text, start, sheet=1):
    st = d(-9)
    lib.__xlsCpWrite(name.encode(), C.c_char_p(text.encode()), start.encode(), ref(d(1)),
                     ref(d(1)), ref(d(sheet)), ref(d(13)), ref(st))
    return st.value


def make_range(r1, c1, r2=0, c2=0, count=1):
    rows = (C.c_double * 2)(r1, r2)
    cols = (C.c_double * 2)(c1, c2)
    text = C.create_string_buffer(b"#" * 22, 22)
    length, st = d(-9), d(-9)
    lib.__xlsCpMakeRange(rows, cols, ref(d(count)), text, ref(length), ref(st))
    return st.value, text.value.decode() if st.value == 0 else None, length.value


def file_bytes(path):
    with open(path, "rb") as f:
        return f.read()


# ---- reading

for name in ("book.xlsx", "book.xls", "BOOK.XLSX"):
    check(f"{name} sheet count", sheet_count(name), (3.0, 0.0))
for name, want in (("book.csv", 13.0), ("book", 13.0), ("missing.xlsx", 2.0),
                   ("missing.xls", 2.0)):
    check(f"{name} sheet count status", sheet_count(name)[1], want)

for name in ("book.xlsx", "book.xls"):
    width = 256 if name.endswith(".xls") else 5  # the .xls fixture uses column IV
    check(f"{name} size of Data", sheet_size(name, 1), (20.0, float(width), 0.0))
    check(f"{name} size of Only C5", sheet_size(name, 2), (5.0, 3.0, 0.0))
    # An empty sheet: the unchecked last row and column, then 16.
    check(f"{name} size of Empty", sheet_size(name, 3), (-1.0, -1.0, 16.0))
    check(f"{name} size of sheet 4", sheet_size(name, 4)[2], 4.0)
    check(f"{name} size of sheet 0", sheet_size(name, 0)[2], 4.0)

st, types = row_types("book.xlsx", 1, 2)
check("xlsx types of row 2", (st, types), (0.0, [2.0, 2.0, 1.0, 2.0, 1.0]))
check("xlsx types of row 1", row_types("book.xlsx", 1, 1), (0.0, [1.0, 0.0, 1.0, 1.0, 1.0]))
# Rows count up to the last used one (the styled blank in row 25).
check("xlsx types of row 26", row_types("book.xlsx", 1, 26)[0], 10.0)
check("xlsx types of row 25", row_types("book.xlsx", 1, 25), (0.0, [1.0] * 5))
check("xlsx types of row 0", row_types("book.xlsx", 1, 0)[0], 10.0)
check("xlsx types of the empty sheet", row_types("book.xlsx", 3, 1)[0], 16.0)
check("xls types of row 2", row_types("book.xls", 1, 2)[1][:3], [2.0, 2.0, 1.0])

DATE = 20210302140509.0
for name in ("book.xlsx", "mac.xlsx", "book.xls"):
    st, (r, c, v) = read_m(name, "A1:C3")
    check(f"{name} A1:C3 shape", (st, r, c), (0.0, 3, 3))
    check(f"{name} A1:C3 numbers", v[0], 1.5)
    check(f"{name} text as a character element", bits(v[1]),
          int.from_bytes(b"hello wo", "little"))
    check(f"{name} boolean reads as missing", bits(v[2]), MISSING)
    check(f"{name} date with time", v[3], DATE)
    check(f"{name} date", v[4], 20210302000000.0)
    check(f"{name} blank styled cell", bits(v[7]), MISSING)
    check(f"{name} short text", bits(v[8]), int.from_bytes(b"x", "little"))
    st, (r, c, s) = read_sa(name, "A1:C3")
    check(f"{name} A1:C3 strings", s,
          ["1.5", "hello world", "", "03/02/2021 14:05:09.000", "03/02/2021 00:00:00.000",
           s[5], "-7", "", "x"])

st, (r, c, v) = read_m("book.xlsx", "C2:D2")
# Six hours on day 0 of the 1900 system.
check("quoted d is no date; [h]:mm is", (v[0], v[1]), (42.0, 19000100060000.0))
check("colour in brackets is no date", read_m("book.xlsx", "E2:E2")[1][2], [3.0])
check("error cell reads as missing", bits(read_m("book.xlsx", "D1:D1")[1][2][0]), MISSING)

# Corners in any order read the same cells.
def bits_of_read(result):
    st, (r, c, v) = result
    return st, r, c, [bits(x) for x in v]


base = read_m("book.xlsx", "B2:D10")
for rng in ("d10:b2", "B10:D2", "D2:B10"):
    check(f"range {rng}", bits_of_read(read_m("book.xlsx", rng)), bits_of_read(base))
check("range shape", base[1][:2], (9, 3))
# A single cell runs to the trimmed end of the used cells (E20 here; the
# styled blank at G25 is not read).
st, (r, c, v) = read_m("book.xlsx", "B2")
check("B2 to the used end", (st, r, c, v[-1]), (0.0, 19, 4, 7.0))
check("C5 alone", read_m("book.xlsx", "A1", sheet=2)[1][:2], (5, 3))
check("single cell on the empty sheet", read_m("book.xlsx", "A1", sheet=3)[0], 16.0)

for rng, want in (("A1:ABCDEFGHIJKL1", 5.0), ("ABCDEFGHIJKL1:A1", 5.0), ("A1:ABCDEFGHIJK1", 16.0), ("ABCDEFGHIJKL", 5.0),
                  ("1A:B2", 16.0), ("A1:2B", 16.0), ("A0:B2", 16.0), ("", 16.0),
                  ("A1:B1048576", 10.0), ("A1:B123456789", 10.0), ("A1:XFD1", 9.0),
                  # 1,048,575 x 16,383 cells are more than the machine holds.
                  ("A1:XFC1048575", 30.0)):
    check(f"range {rng!r}", read_m("book.xlsx", rng)[0], want)
check("xls column IV reads", read_m("book.xls", "IV1:IV1")[0], 0.0)
check("xls column IW is past the limit", read_m("book.xls", "IW1:IW1")[0], 9.0)
check("xls row 65536 is past the limit", read_m("book.xls", "A65536:A65536")[0], 10.0)
check("xls row 65535 reads", read_m("book.xls", "A65535:A65535")[0], 0.0)
check("xls IV1 text", read_sa("book.xls", "IV1:IV1")[1][2], ["IV"])
check("strings of too many cells", read_sa("book.xlsx", "A1:XFC1048575")[0], 30.0)
check("read of sheet 9", read_m("book.xlsx", "A1:B2", sheet=9)[0], 4.0)

# ---- handles

h, st = d(-1), d(0)
lib.__xlsCpOpenHandle(b"book.xlsx", ref(h), ref(st))
check("open handle", (st.value, h.value > 0), (0.0, True))
n = d(-1)
lib.__xlsCpGetSheetCountF(ref(h), ref(n))
check("count through the handle", n.value, 3.0)
r, c, st2 = d(), d(), d()
lib.__xlsCpGetSheetSizeF(ref(h), b"book.xlsx", ref(d(2)), ref(r), ref(c), ref(st2))
check("size through the handle", (r.value, c.value, st2.value), (5.0, 3.0, 0.0))
data, st3 = C.c_void_p(), d()
lib.__xlsCpReadMF(ref(h), b"book.xlsx", b"A1:A3", ref(d(1)), ref(data), ref(r), ref(c), ref(st3))
check("read through the handle", (st3.value, C.cast(data, C.POINTER(C.c_double))[2]), (0.0, -7.0))
lib.__xlsCpReadSAF(ref(h), b"book.xlsx", b"B1:B1", ref(d(1)), ref(data), ref(r), ref(c), ref(st3))
check("strings through the handle", strings_of(data, 1), ["hello world"])
# A number that is no open handle is refused, never used as a book.
for forged in (h.value + 8, 12345.0, -1.0, float("nan"), 0.0):
    fh = d(forged)
    n = d(-1)
    lib.__xlsCpGetSheetCountF(ref(fh), ref(n))
    check(f"count of forged {forged}", n.value, 0.0)
    st4 = d(-1)
    lib.__xlsCpReadMF(ref(fh), b"book.xlsx", b"A1:A3", ref(d(1)), ref(data), ref(r), ref(c),
                      ref(st4))
    check(f"read of forged {forged}", st4.value, 16.0)
    lib.__xlsCpCloseHandle(ref(fh))
lib.__xlsCpCloseHandle(ref(h))
lib.__xlsCpCloseHandle(ref(h))  # twice: the second does nothing
st4 = d(-1)
lib.__xlsCpGetSheetSizeF(ref(h), b"book.xlsx", ref(d(1)), ref(r), ref(c), ref(st4))
check("closed handle", st4.value, 16.0)
# The cleanup entry releases every open book.
addr = d(0)
lib.__xlsGetCleanupFnAddress(ref(addr))
check("cleanup address", addr.value > 0, True)
hs = []
for name in ("book.xlsx", "book.xls"):
    hh, s5 = d(), d(0)
    lib.__xlsCpOpenHandle(name.encode(), ref(hh), ref(s5))
    hs.append(hh)
C.CFUNCTYPE(None, C.c_void_p)(int(addr.value))(None)
for hh in hs:
    n = d(-1)
    lib.__xlsCpGetSheetCountF(ref(hh), ref(n))
    check("handle after the cleanup", n.value, 0.0)
hh, s6 = d(-5), d(0)
lib.__xlsCpOpenHandle(b"book.csv", ref(hh), ref(s6))
check("open of a csv", (hh.value, s6.value), (0.0, 13.0))

# ---- range texts

for args, want in (((2, 2, 10, 4, 2), (0.0, "B2:D10", 6.0)),
                   ((2, 2, 10, 4, 1), (0.0, "B2", 2.0)),
                   ((2, 2, 10, 4, 3), (0.0, "B2", 2.0)),
                   ((1048575, 16383, 1048575, 16383, 2), (0.0, "XFC1048575:XFC1048575", 21.0)),
                   ((1, 27, 1, 702, 2), (0.0, "AA1:ZZ1", 7.0)),
                   ((0, 2, 10, 4, 2), (16.0, None, -9.0)),
                   ((2, 0, 10, 4, 1), (16.0, None, -9.0)),
                   ((2, 2, 0, 4, 2), (16.0, None, -9.0)),
                   ((1048576, 1, 1, 1, 1), (10.0, None, -9.0)),
                   ((1, 16384, 1, 1, 1), (9.0, None, -9.0)),
                   ((1, 1, 1, 16384, 2), (9.0, None, -9.0))):
    r1, c1, r2, c2, count = args
    check(f"make range {args}", make_range(r1, c1, r2, c2, count), want)

# ---- writing

# A 2 x 3 matrix at b2 of sheet 3 of a new book.
for name in ("new.xlsx", "new.xls"):
    check(f"{name} write", write_matrix(name, [[1, 2, 3], [4, 5.5, -6]], "b2", sheet=3), 0.0)
wb = openpyxl.load_workbook("new.xlsx")
check("new xlsx sheets", wb.sheetnames, ["Sheet 1", "Sheet 2", "Sheet 3"])
check("new xlsx cells", [[c.value for c in row] for row in wb["Sheet 3"]["A1:D3"]],
      [[None] * 4, [None, 1, 2, 3], [None, 4, 5.5, -6]])
check("new xlsx empty sheets", (wb["Sheet 1"].max_row, wb["Sheet 1"]["A1"].value), (1, None))
for name in ("new.xls", "new.xlsx"):
    bk = xlrd.open_workbook(name)
    check(f"{name} by xlrd: sheets", bk.sheet_names(), ["Sheet 1", "Sheet 2", "Sheet 3"])
    sh = bk.sheet_by_index(2)
    check(f"{name} by xlrd: cells", [sh.row_values(1)[1:4], sh.row_values(2)[1:4]],
          [[1.0, 2.0, 3.0], [4.0, 5.5, -6.0]])
ssconvert = shutil.which("ssconvert")
if ssconvert:
    for name in ("new.xls", "new.xlsx"):
        out = name + ".csv"
        subprocess.run([ssconvert, "-S", "-T", "Gnumeric_stf:stf_csv", name, out + ".%n"],
                       check=True, capture_output=True)
        with open(out + ".2") as f:
            check(f"{name} by ssconvert", f.read().split(), ["1,2,3", "4,5.5,-6"])
else:
    failures.append("ssconvert is missing")

# Texts, a single string, and reading back what was written.
check("strings write", write_strings("new.xlsx", [["a", "b & <c>"], ["", "ü €"]], "F1"), 0.0)
check("string write", write_string("new.xlsx", "one text", "A10"), 0.0)
check("strings written", read_sa("new.xlsx", "F1:G2")[1][2], ["a", "b & <c>", "", "ü €"])
check("string written", openpyxl.load_workbook("new.xlsx")["Sheet 1"]["A10"].value, "one text")
check("strings write xls", write_strings("new.xls", [["a", "b"], ["ü €", "long " * 50]], "A1"), 0.0)
check("xls strings by xlrd", xlrd.open_workbook("new.xls").sheet_by_index(0).row_values(1)[:2],
      ["ü €", "long " * 50])

# Many distinct texts spill the shared strings over continuation records.
many = [[f"text number {i} " + "x" * (i % 40) for i in range(200)] for _ in range(30)]
check("many strings xls", write_strings("many.xls", many, "A1"), 0.0)
sh = xlrd.open_workbook("many.xls").sheet_by_index(0)
check("many strings by xlrd", [sh.row_values(r)[:200] for r in range(30)], many)
check("many strings read back", read_sa("many.xls", "A1:GR30")[1][2],
      [t for row in many for t in row])

# Characters beyond the 16-bit range take two code units; where the shared
# strings spill over into the next continuation record, the pair stays in one
# record, since readers decode each record's piece of a text on its own. The
# split falls on each side of a pair: a wide text of k characters first, then
# seeded texts mixing such characters with narrow and wide ones.
def xls_texts(name, rows, cols):
    """The texts of a book by xlrd, or the reader's complaint."""
    try:
        sh = xlrd.open_workbook(name).sheet_by_index(0)
        return [t for r in range(rows) for t in sh.row_values(r)[:cols]]
    except Exception as e:  # xlrd stops at a pair split over two records
        return f"xlrd: {type(e).__name__}"


def same_texts(got, want):
    """True, or where the texts first differ (the texts are too long to print)."""
    if got == want:
        return True
    if isinstance(got, str):
        return got
    return next(f"text {i}: {len(a)} characters for {len(b)}"
                for i, (a, b) in enumerate(zip(got, want)) if a != b)


for k in range(4100, 4108):
    text = "é" * k + "😀" * 3 + "z"
    name = f"pair{k}.xls"
    check(f"pair at {k}: status", write_strings(name, [[text, "after"]], "A1"), 0.0)
    check(f"pair at {k}: by xlrd", same_texts(xls_texts(name, 1, 2), [text, "after"]), True)
    check(f"pair at {k}: read back", same_texts(read_sa(name, "A1:B1")[1][2], [text, "after"]),
          True)
rng = random.Random(20270104)
letters = ["a", " ", "é", "€", "中", "😀", "𝄞", "&"]
mixed = [["".join(rng.choice(letters) for _ in range(rng.choice((1, 7, 300, 3000))))
          for _ in range(4)] for _ in range(12)]
flat = [t for row in mixed for t in row]
check("mixed pairs: status", write_strings("pairs.xls", mixed, "A1"), 0.0)
check("mixed pairs: by xlrd", same_texts(xls_texts("pairs.xls", 12, 4), flat), True)
check("mixed pairs: read back", same_texts(read_sa("pairs.xls", "A1:D12")[1][2], flat), True)

# Texts that are no UTF-8 are written as Latin-1 in both formats, so that
# every book written stays readable: a Latin-1 text, bytes of a broken, an
# overlong or a surrogate sequence, a sequence past the last character. A
# carriage return survives the XML parsers' line-end normalisation; the two
# noncharacters that XML cannot hold are left out of an XML book, as the
# other control characters are (the older format keeps them).
def raw_sa_block(raws):
    entries, area, at = [], b"", 0
    for t in raws:
        entries.append((at, len(t) + 1))
        area += t + b"\0"
        at += len(t) + 1
    head = b"".join(o.to_bytes(8, "little") + s.to_bytes(8, "little") for o, s in entries)
    return C.create_string_buffer(head + area + b"\0" * 8)


raw_texts = [
    (b"caf\xe9", "café"),
    (b"\xe9t\xe9 x", "été x"),
    (b"\xff\xfe", "ÿþ"),
    (b"\xed\xa0\x80", "í\xa0\x80"),
    (b"\xc0\xaf", "À¯"),
    (b"\xf4\x90\x80\x80", "ô\x90\x80\x80"),
    (b"\xe2\x82", "â\x82"),
    ("€ ok".encode(), "€ ok"),
    (b"cr\r\nlf\rend", "cr\r\nlf\rend"),
    ("a\uffffb\ufffe".encode(), "ab"),
]
kept = {".xlsx": "ab", ".xls": "a\uffffb\ufffe"}
for ext, peer in ((".xlsx", "openpyxl"), (".xls", "xlrd")):
    name = "raw" + ext
    buf = raw_sa_block([r for r, _ in raw_texts])
    st = d(-9)
    lib.__xlsCpWrite(name.encode(), buf, b"A1", ref(d(1)), ref(d(len(raw_texts))), ref(d(1)),
                     ref(d(15)), ref(st))
    check(f"raw texts {ext}: status", st.value, 0.0)
    try:
        if ext == ".xlsx":
            ws = openpyxl.load_workbook(name).worksheets[0]
            got = [ws.cell(1, j + 1).value for j in range(len(raw_texts))]
        else:
            got = xlrd.open_workbook(name).sheet_by_index(0).row_values(0)[:len(raw_texts)]
    except Exception as e:
        got = f"{peer}: {type(e).__name__}"
    want = [w for _, w in raw_texts[:-1]] + [kept[ext]]
    check(f"raw texts {ext}: by {peer}", got, want)
    try:
        got = read_sa(name, f"A1:J1")
    except UnicodeDecodeError as e:  # a text read back that is no UTF-8
        got = repr(e)
    check(f"raw texts {ext}: read back", got, (0.0, (1, len(raw_texts), want)))

# Numbers an XML book cannot hold: a missing value or another NaN is an
# empty cell, an infinity the error of a number out of range; openpyxl reads
# the book, and the cells read back as missing.
special = [1.5, float("inf"), float("-inf"), float("nan"), C.c_double.from_buffer_copy(
    MISSING.to_bytes(8, "little")).value, -0.0]
check("special numbers: status", write_matrix("special.xlsx", [special], "A1"), 0.0)
try:
    ws = openpyxl.load_workbook("special.xlsx").worksheets[0]
    got = [ws.cell(1, j + 1).value for j in range(len(special))]
except Exception as e:
    got = f"openpyxl: {type(e).__name__}"
check("special numbers: by openpyxl", got, [1.5, "#NUM!", "#NUM!", None, None, 0])
st, res = read_m("special.xlsx", "A1:F1")
check("special numbers: read back", (st, res and [bits(x) for x in res[2]]),
      (0.0, [bits(1.5), MISSING, MISSING, MISSING, MISSING, bits(-0.0)]))

# Date cells that hold their date as ISO 8601 text (t="d", as openpyxl
# writes them with iso_dates): read as the dates they name, in both date
# systems, as number cells of a date style are; a time alone is a time of
# day; a text that names no date stays a text.
def iso_book(path, epoch1904):
    wb = openpyxl.Workbook()
    wb.iso_dates = True
    if epoch1904:
        wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    ws = wb.active
    ws.append([datetime.datetime(2024, 3, 10, 2, 30, 15), datetime.date(1999, 12, 31),
               datetime.datetime(1900, 1, 1), datetime.datetime(1900, 3, 1, 23, 59, 59),
               datetime.time(13, 5, 9), datetime.datetime(9999, 12, 31, 12), "plain"])
    wb.save(path)
    back = openpyxl.load_workbook(path).active
    check(f"iso dates {path}: openpyxl reads it", (back["A1"].value, back["E1"].value),
          (datetime.datetime(2024, 3, 10, 2, 30, 15), datetime.time(13, 5, 9)))
    # Texts that openpyxl does not write (nor read, for the last two): a
    # fraction of a second, a "Z", no seconds, a day that does not exist and
    # a text that is no date.
    src = zipfile.ZipFile(path)
    members = {i.filename: src.read(i.filename) for i in src.infolist()}
    src.close()
    extra = ('<c r="H1" t="d"><v>2021-03-02T14:05:09.250Z</v></c>'
             '<c r="I1" t="d"><v>2021-03-02T14:05</v></c>'
             '<c r="J1" t="d"><v>2023-02-30</v></c>'
             '<c r="K1" t="d"><v>soon</v></c></row>')
    members["xl/worksheets/sheet1.xml"] = members["xl/worksheets/sheet1.xml"].replace(
        b"</row>", extra.encode(), 1)
    with zipfile.ZipFile(path, "w") as z:
        for n, v in members.items():
            z.writestr(n, v)


# Expected per date system: the days before 1904 are no days of the 1904
# system and stay texts there; a time alone is a time of day, in the 1900
# system without a date (day 0, whose text is the time alone), in the 1904
# system on its first day.
def iso_expected(epoch1904):
    if epoch1904:
        early = [(None, "1900-01-01T00:00:00", 0.0), (None, "1900-03-01T23:59:59", 0.0)]
        alone = (19040101130509, "01/01/1904 13:05:09.000", 2.0)
    else:
        early = [(19000101000000, "01/01/1900 00:00:00.000", 2.0),
                 (19000301235959, "03/01/1900 23:59:59.000", 2.0)]
        alone = (19000100130509, "13:05:09", 2.0)
    return ([(20240310023015, "03/10/2024 02:30:15.000", 2.0),
             (19991231000000, "12/31/1999 00:00:00.000", 2.0)] + early +
            [alone, (99991231120000, "12/31/9999 12:00:00.000", 2.0), (None, "plain", 0.0),
             (20210302140509, "03/02/2021 14:05:09.250", 2.0),
             (20210302140500, "03/02/2021 14:05:00.000", 2.0), (None, "2023-02-30", 0.0),
             (None, "soon", 0.0)])


for epoch1904 in (False, True):
    name = f"iso{int(epoch1904)}.xlsx"
    iso_book(name, epoch1904)
    want = iso_expected(epoch1904)
    check(f"iso dates {name}: types", row_types(name, 1, 1), (0.0, [t for _, _, t in want]))
    st, res = read_m(name, "A1:K1")
    got = [x for k, x in enumerate(res[2]) if want[k][0] is not None] if res else None
    check(f"iso dates {name}: numbers", (st, got),
          (0.0, [float(n) for n, _, _ in want if n is not None]))
    check(f"iso dates {name}: texts", read_sa(name, "A1:K1"),
          (0.0, (1, 11, [t for _, t, _ in want])))

# An inline string's phonetic run (the reading of its kanji) is no part of
# its text, as in the shared strings; its rich-text runs are.
wb = openpyxl.Workbook()
wb.active["A1"] = "q"
wb.save("phonetic.xlsx")
src = zipfile.ZipFile("phonetic.xlsx")
members = {i.filename: src.read(i.filename) for i in src.infolist()}
src.close()
cells = ('<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>漢字</t>'
         '<rPh sb="0" eb="2"><t>カンジ</t></rPh><phoneticPr fontId="1"/></is></c>'
         '<c r="B1" t="inlineStr"><is><r><t>ri</t></r><r><rPr><b/></rPr><t>ch</t></r>'
         '<rPh sb="0" eb="1"><t>x</t></rPh></is></c></row></sheetData>')
members["xl/worksheets/sheet1.xml"] = re.sub(
    rb"<sheetData>.*</sheetData>", cells.encode(), members["xl/worksheets/sheet1.xml"],
    flags=re.S)
with zipfile.ZipFile("phonetic.xlsx", "w") as z:
    for n, v in members.items():
        z.writestr(n, v)
peer = openpyxl.load_workbook("phonetic.xlsx").active
check("phonetic runs: openpyxl", [peer["A1"].value, peer["B1"].value], ["漢字", "rich"])
check("phonetic runs: read", read_sa("phonetic.xlsx", "A1:B1"), (0.0, (1, 2, ["漢字", "rich"])))

# Status order and limits.
before = file_bytes("new.xlsx")
check("row count 0", write_matrix("new.xlsx", [[]], "A1"), 0.0)
check("column count 0 leaves the file", file_bytes("new.xlsx"), before)
check("no file for a zero count", (write_matrix("never.xlsx", [[]], "A1"),
                                   os.path.exists("never.xlsx")), (0.0, False))
check("type 7", write_matrix("new.xlsx", [[1]], "A1", type_=7), 8.0)
check("sheet 0", write_matrix("new.xlsx", [[1]], "A1", sheet=0), 4.0)
check("csv name", write_matrix("new.csv", [[1]], "A1"), 13.0)
check("start 1A", write_matrix("new.xlsx", [[1]], "1A"), 16.0)
check("xls 10 rows at 65530", write_matrix("new.xls", [[1]] * 10, "A65530"), 10.0)
check("xls 6 rows at 65530", write_matrix("new.xls", [[1]] * 6, "A65530"), 0.0)
check("xls column IV", write_matrix("new.xls", [[1]], "IV1"), 9.0)
check("xls column IU", write_matrix("new.xls", [[1, 2]], "IT1"), 0.0)
check("xlsx past the last column", write_matrix("new.xlsx", [[1, 2]], "XFC1"), 9.0)
check("xlsx past the last row", write_matrix("new.xlsx", [[1], [2]], "A1048575"), 10.0)
check("failed writes leave the file", file_bytes("new.xlsx"), before)

# Writing into a book with formulas, styles, a merged range and a chart keeps
# everything outside the written cells and every other part byte for byte.
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Report"
for i in range(1, 6):
    ws.cell(i, 1, i)
    ws.cell(i, 2, i * i)
ws["C1"] = "=SUM(A1:A5)"
ws["C2"] = "=A2*B2"
ws["D1"] = "styled"
ws["D1"].font = Font(bold=True, color="FF0000")
ws.merge_cells("E1:F2")
ws["E1"] = "merged"
chart = BarChart()
chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=5))
ws.add_chart(chart, "H2")
wb.create_sheet("Other")["A1"] = "other sheet"
wb.save("rich.xlsx")
old = zipfile.ZipFile("rich.xlsx")
old_parts = {i.filename: (i.CRC, i.compress_size, old.read(i.filename)) for i in old.infolist()}
check("write into the rich book", write_matrix("rich.xlsx", [[10, 20], [30, 40]], "B2"), 0.0)
new = zipfile.ZipFile("rich.xlsx")
check("same parts", sorted(i.filename for i in new.infolist()), sorted(old_parts))
for info in new.infolist():
    if info.filename != "xl/worksheets/sheet1.xml":
        check(f"part {info.filename} unchanged",
              (info.CRC, info.compress_size, new.read(info.filename)), old_parts[info.filename])
wb2 = openpyxl.load_workbook("rich.xlsx")
ws2 = wb2["Report"]
want = {(r, c): ws.cell(r, c).value for r in range(1, 7) for c in range(1, 7)}
want[(2, 2)], want[(2, 3)], want[(3, 2)], want[(3, 3)] = 10, 20, 30, 40
check("cells after the write", {k: ws2.cell(*k).value for k in want}, want)
check("formula kept", ws2["C1"].value, "=SUM(A1:A5)")
check("style kept", (ws2["D1"].font.b, ws2["D1"].font.color.rgb), (True, "00FF0000"))
check("merge kept", [str(m) for m in ws2.merged_cells.ranges], ["E1:F2"])
check("other sheet kept", wb2["Other"]["A1"].value, "other sheet")
# A new sheet in the existing book gets its part and its entries.
check("write to sheet 4 of the rich book", write_matrix("rich.xlsx", [[1]], "A1", sheet=4), 0.0)
wb3 = openpyxl.load_workbook("rich.xlsx")
check("sheets after adding", wb3.sheetnames, ["Report", "Other", "Sheet 3", "Sheet 4"])
check("added sheet cell", wb3["Sheet 4"]["A1"].value, 1)
check("rich book by xlrd", xlrd.open_workbook("rich.xlsx").sheet_by_index(0).row_values(1)[:3],
      [2.0, 10.0, 20.0])

# Overwriting a formula cell drops the calculation chain with its
# relationship and content type.
src = zipfile.ZipFile("rich.xlsx")
parts = {i.filename: src.read(i.filename) for i in src.infolist()}
parts["xl/calcChain.xml"] = (b'<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/'
                             b'2006/main"><c r="C1" i="1"/><c r="C2"/></calcChain>')
parts["xl/_rels/workbook.xml.rels"] = parts["xl/_rels/workbook.xml.rels"].replace(
    b"</Relationships>",
    b'<Relationship Id="rIdChain" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
    b'relationships/calcChain" Target="calcChain.xml"/></Relationships>')
parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(
    b"</Types>",
    b'<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-'
    b'officedocument.spreadsheetml.calcChain+xml"/></Types>')
with zipfile.ZipFile("chain.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    for n, v in parts.items():
        z.writestr(n, v)
check("write over a formula", write_matrix("chain.xlsx", [[5]], "C1"), 0.0)
z = zipfile.ZipFile("chain.xlsx")
check("calculation chain dropped", "xl/calcChain.xml" in z.namelist(), False)
check("its relationship dropped", b"calcChain" in z.read("xl/_rels/workbook.xml.rels"), False)
check("its content type dropped", b"calcChain" in z.read("[Content_Types].xml"), False)
ws4 = openpyxl.load_workbook("chain.xlsx")["Report"]
# (C2 holds the 20 written over its formula above.)
check("formula replaced", (ws4["C1"].value, ws4["C2"].value, ws4["A5"].value), (5, 20, 5))

# An existing .xls is rewritten when the layer carries all of it ...
check("rewrite plain xls", write_matrix("book.xls", [[99]], "D4"), 0.0)
bk = xlrd.open_workbook("book.xls", formatting_info=False)
sh = bk.sheet_by_index(0)
check("xls rewrite keeps texts and values", (sh.cell_value(0, 1), sh.cell_value(3, 3),
                                             sh.cell_value(0, 255), sh.cell_type(0, 2)),
      ("hello world", 99.0, "IV", xlrd.XL_CELL_BOOLEAN))
check("xls rewrite keeps dates", read_m("book.xls", "A2:B2")[1][2], [DATE, 20210302000000.0])
check("xls rewrite keeps sheet names", bk.sheet_names(), ["Data", "Only C5", "Empty"])
# ... and a book with formulas is refused before anything is written.
before = file_bytes("formula.xls")
check("refused xls", write_matrix("formula.xls", [[1]], "A1"), 2.0)
check("refused xls keeps its bytes", file_bytes("formula.xls"), before)
# The writer of the fixture stores no calculated result (0).
check("refused xls still reads", read_m("formula.xls", "A6:A6")[1][2], [0.0])

# A save that fails leaves the old file as it was.
os.makedirs("locked", exist_ok=True)
shutil.copy("book.xlsx", "locked/book.xlsx")
before = file_bytes("locked/book.xlsx")
os.chmod("locked", 0o555)
probe = os.path.join("locked", "probe")
try:
    open(probe, "w").close()
    os.remove(probe)
    writable = True
except OSError:
    writable = False
if not writable:
    check("read-only folder", write_matrix("locked/book.xlsx", [[1]], "A1"), 15.0)
    check("read-only folder keeps the file", file_bytes("locked/book.xlsx"), before)
    check("no temporary left", sorted(os.listdir("locked")), ["book.xlsx"])
os.chmod("locked", 0o755)
# The new file takes the old one's permission bits.
shutil.copy("book.xlsx", "modes.xlsx")
os.chmod("modes.xlsx", 0o640)
check("write keeping the mode", write_matrix("modes.xlsx", [[1]], "A1"), 0.0)
check("mode kept", oct(os.stat("modes.xlsx").st_mode & 0o7777), oct(0o640))

# A save where no file can be made at all.
check("folder without files", write_matrix("/proc/book.xlsx", [[1]], "A1"), 15.0)
# The same where the new file cannot replace the old one: the target is a
# folder's name.
os.makedirs("adir.xlsx/inner", exist_ok=True)
check("target is a folder", write_matrix("adir.xlsx", [[1]], "A1"), 2.0)

# Damaged books: bytes overwritten at random places are a failed load (2) or
# a read of whatever survived, never a crash. The .xlsx members are damaged
# after inflating, so that the XML and not only the zip checks see it.
import random

rng = random.Random(7)
for name in ("book.xls", "formula.xls"):
    good = file_bytes(name)
    for k in range(100):
        bad = bytearray(good)
        for _ in range(rng.randint(1, 40)):
            bad[rng.randrange(len(bad))] = rng.randrange(256)
        with open("damaged.xls", "wb") as f:
            f.write(bad)
        for sheet in (1, 2):
            read_m("damaged.xls", "A1", sheet)
            read_sa("damaged.xls", "A1:C3", sheet)
            sheet_size("damaged.xls", sheet)
src = zipfile.ZipFile("rich.xlsx")
members = {i.filename: src.read(i.filename) for i in src.infolist()}
for k in range(100):
    target = rng.choice(sorted(members))
    data = bytearray(members[target])
    for _ in range(rng.randint(1, 10)):
        data[rng.randrange(len(data))] = rng.choice(b'<>/"=&x1 ')
    with zipfile.ZipFile("damaged.xlsx", "w") as z:
        for n, v in members.items():
            z.writestr(n, bytes(data) if n == target else v)
    read_m("damaged.xlsx", "A1")
    read_sa("damaged.xlsx", "A1:C3")
    sheet_size("damaged.xlsx", 2)
    write_matrix("damaged.xlsx", [[1, 2]], "B2")

# A new sheet after one numbered with the largest int gets the next number
# (sheet numbers are unsigned in the format), and openpyxl reads the book.
wb = openpyxl.Workbook()
wb.active["A1"] = 1
wb.save("big_id.xlsx")
src = zipfile.ZipFile("big_id.xlsx")
members = {i.filename: src.read(i.filename) for i in src.infolist()}
src.close()
members["xl/workbook.xml"] = members["xl/workbook.xml"].replace(b'sheetId="1"',
                                                                b'sheetId="2147483647"')
with zipfile.ZipFile("big_id.xlsx", "w") as z:
    for n, v in members.items():
        z.writestr(n, v)
check("write after the largest sheet number", write_matrix("big_id.xlsx", [[5]], "A1", sheet=2), 0.0)
ids = re.findall(rb'sheetId="(-?[0-9]+)"', zipfile.ZipFile("big_id.xlsx").read("xl/workbook.xml"))
check("sheet numbers", ids, [b"2147483647", b"2147483648"])
check("openpyxl reads it", openpyxl.load_workbook("big_id.xlsx").worksheets[1]["A1"].value, 5)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
