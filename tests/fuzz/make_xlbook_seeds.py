#!/usr/bin/python3
"""Writes the seeds of the workbook layer's fuzz target into seeds/xlbook/:
the spreadsheet tests' books behind the byte of their kind (0 .xls, 1
.xlsx), and package parts as text behind byte 2 (the sheet, the shared
strings, the styles and the workbook, separated by lines "@@"). Run by hand
from this folder; the seeds are kept beside it."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
BOOKS = os.path.join(HERE, "..", "lang", "spreadsheets")
OUT = os.path.join(HERE, "seeds", "xlbook")
MAIN = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'


def sheet(cells, before="", after=""):
    return f'<worksheet {MAIN}>{before}<sheetData>{cells}</sheetData>{after}</worksheet>'


STRINGS = (f'<sst {MAIN} count="3"><si><t>item</t></si><si><r><t>ri</t></r><r><t>ch</t></r>'
           '<rPh><t>phonetic</t></rPh></si><si><t xml:space="preserve"> a &amp; b </t></si></sst>')
STYLES = (f'<styleSheet {MAIN}><numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/>'
          '<numFmt numFmtId="165" formatCode="&quot;d&quot;0.00"/></numFmts><cellXfs count="4">'
          '<xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="22"/></cellXfs>'
          '</styleSheet>')
WORKBOOK = (f'<workbook {MAIN} {REL}><workbookPr date1904="1"/><sheets>'
            '<sheet name="One" sheetId="1" r:id="rId1"/></sheets></workbook>')

PARTS = {
    "parts_kinds": [sheet(
        '<row r="1" spans="1:6"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
        '<c r="C1" t="s"><v>2</v></c><c r="D1" t="inlineStr"><is><t>inline</t></is></c></row>'
        '<row r="2"><c r="A2"><v>1.25</v></c><c r="B2" s="1"><v>44257.5</v></c>'
        '<c r="C2" s="2"><v>3</v></c><c r="D2" s="3"><v>0.25</v></c><c r="E2" t="b"><v>1</v></c>'
        '<c r="F2" t="e"><v>#DIV/0!</v></c></row>'
        '<row r="4"><c r="A4"><f>A2*2</f><v>2.5</v></c><c r="B4" t="str"><f>"x"</f><v>x</v></c>'
        '<c r="C4"><f>1/0</f></c><c r="D4" s="1"/></row>',
        '<dimension ref="A1:F4"/>', '<mergeCells count="1"><mergeCell ref="A5:B5"/></mergeCells>'),
        STRINGS, STYLES, WORKBOOK],
    "parts_no_numbers": [sheet(
        '<row><c><v>1</v></c><c><v>2</v></c></row><row><c t="b"><v>0</v></c></row>'
        '<row r="9"><c r="XFD9"><v>9</v></c></row>')],
    "parts_prefixed": [
        '<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        '<x:dimension ref="B2"/><x:sheetData><x:row r="2"><x:c r="B2"><x:v>5</x:v></x:c></x:row>'
        '</x:sheetData></x:worksheet>'],
    "parts_empty_sheet": [sheet("")],
    # A row inside a cell: the reader must not let it move the cell.
    "parts_row_in_cell": [sheet('<row r="1"><c r="A1"><row r="0"/><v>1</v></c></row>')],
}

os.makedirs(OUT, exist_ok=True)
for name, kind in (("books.xls", 0), ("books.xlsx", 1)):
    with open(os.path.join(BOOKS, name), "rb") as f:
        data = f.read()
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([kind]) + data)
# An Excel 95 book (refused with its reason): books.xls with its records'
# stream renamed "Book" and its first record of version 0x0500.
with open(os.path.join(BOOKS, "books.xls"), "rb") as f:
    old = bytearray(f.read())
entry = old.index("Workbook".encode("utf-16-le") + b"\0\0")
old[entry:entry + 18] = "Book".encode("utf-16-le") + b"\0" * 10
old[entry + 64:entry + 66] = b"\x0a\x00"
bof = old.index(bytes.fromhex("0908100000060500"))
old[bof + 4:bof + 6] = b"\x00\x05"
with open(os.path.join(OUT, "excel95.xls"), "wb") as f:
    f.write(b"\x00" + old)
for name, parts in PARTS.items():
    with open(os.path.join(OUT, name + ".txt"), "wb") as f:
        f.write(b"\x02" + "\n@@\n".join(parts).encode())
