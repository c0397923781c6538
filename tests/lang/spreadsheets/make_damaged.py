#!/usr/bin/python3
"""Writes the damaged books of damaged.ov into damaged/: small .xlsx packages
made with Python's zipfile, each with one sheet part whose row or cell
numbers lie outside any sheet, or whose zip directory states a size its data
does not hold; beside them books at the very edges of a sheet, which must
still read. Run by hand from this folder; the books are kept beside the
tests."""
import os
import struct
import zipfile

TYPES = """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
</Types>"""
ROOT_RELS = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
WORKBOOK = """<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>"""
BOOK_RELS = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
</Relationships>"""
SHEET = """<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>{}</sheetData></worksheet>"""

# name: the sheet's cells
BOOKS = {
    # A row element inside a cell, after the cell's address was checked.
    "row0_in_cell": '<row r="1"><c r="A1"><row r="0"/><v>1</v></c></row>',
    "row_negative_in_cell": '<row r="1"><c r="B1"><row r="-5"/><v>1</v></c></row>',
    "row_in_cell_no_ref": '<row r="1"><c><row r="-1"/><v>1</v></c></row>',
    # Row numbers past an int, below 1 or past the last row.
    "row_2147483648": '<row r="2147483648"><c><v>1</v></c></row>',
    "row_0": '<row r="0"><c><v>1</v></c></row>',
    "row_1048577": '<row r="1048577"><c><v>1</v></c></row>',
    "row_text": '<row r="1x"><c><v>1</v></c></row>',
    # Cell references past the last row or column, or past an int.
    "ref_2147483648": '<row r="1"><c r="A2147483648"><v>1</v></c></row>',
    "ref_xfe1": '<row r="1"><c r="XFE1"><v>1</v></c></row>',
    "ref_a1048577": '<row r="1"><c r="A1048577"><v>1</v></c></row>',
    # The last cell of a sheet, and rows and cells without numbers.
    "edge_xfd1048576": '<row r="1048576"><c r="XFD1048576"><v>7</v></c></row>',
    "edge_no_numbers": '<row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>',
    # Sheets that read, in shapes a write cannot change safely: a sheetData
    # inside a cell's value, a cell between rows, cells out of order.
    "shape_nested_data": '<row r="1"><c r="A1"><v>1</v></c>'
                         '<c r="B1"><v>2<sheetData></sheetData></v></c></row>',
    "shape_cell_between_rows": '<row r="1"><c r="A1"><v>1</v></c></row><c r="B1"><v>2</v></c>',
    # A row whose cells repeat: a write at A1 would be hidden by the second.
    "shape_cells_repeat": '<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c>'
                          '<c r="A1"><v>3</v></c></row>',
}


def package(sheet):
    return [
        ("[Content_Types].xml", TYPES),
        ("_rels/.rels", ROOT_RELS),
        ("xl/workbook.xml", WORKBOOK),
        ("xl/_rels/workbook.xml.rels", BOOK_RELS),
        ("xl/worksheets/sheet1.xml", SHEET.format(sheet)),
    ]


def write(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts:
            info = zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text)


def state_size(path, entry, size):
    """Sets the uncompressed size of one entry, in its local header and in
    the central directory, to size."""
    data = bytearray(open(path, "rb").read())
    name = entry.encode()
    # signature, offset of the name length, of the name, of the size
    for signature, length_at, name_at, size_at in ((b"PK\x03\x04", 26, 30, 22),
                                                   (b"PK\x01\x02", 28, 46, 24)):
        at = data.find(signature)
        while at >= 0:
            n = struct.unpack_from("<H", data, at + length_at)[0]
            if data[at + name_at:at + name_at + n] == name:
                struct.pack_into("<I", data, at + size_at, size)
            at = data.find(signature, at + 4)
    open(path, "wb").write(bytes(data))


os.makedirs("damaged", exist_ok=True)
for name, cells in BOOKS.items():
    write(f"damaged/{name}.xlsx", package(cells))
# Far-apart cells: one in the last column of each of 400 rows, a few
# kilobytes of package that must not cost a full row of cells each.
write("damaged/far_cells.xlsx",
      package("".join(f'<row r="{r}"><c r="XFD{r}"><v>{r}</v></c></row>' for r in range(1, 401))))
# One number at A1 and one blank (styled, empty) cell far out: the used
# area is a sheet's worth of cells, nearly all empty.
write("damaged/far_blank.xlsx",
      package('<row r="1"><c r="A1"><v>5</v></c></row>'
              '<row r="1048574"><c r="XFB1048574" s="0"/></row>'))
# A sheet part of a few hundred bytes whose directory says 4 GB, and one
# that says 256 MB: neither may be taken at its word.
for name, size in (("stated_4gb", 0xFFFFFFFE), ("stated_256mb", 256 << 20)):
    write(f"damaged/{name}.xlsx", package('<row r="1"><c r="A1"><v>1</v></c></row>'))
    state_size(f"damaged/{name}.xlsx", "xl/worksheets/sheet1.xml", size)
