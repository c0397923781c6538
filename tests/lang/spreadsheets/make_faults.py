#!/usr/bin/python3
"""Writes the small books of faults.ov into faults/, each in the shape of a
fault seen in books that other programs wrote: a book in the 1904 date
system that also holds an extension's own workbookPr (x14:workbookPr inside
extLst); sheets whose used range reaches the last row or column through a
styled blank cell, or whose values do; a column of mostly texts with one
date-styled number; date-styled numbers outside the calendar; and a book
listing one sheet part many times. Made with Python's zipfile; run by hand
from this folder, the books are kept beside the tests."""
import os
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
TYPES = """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
</Types>"""
ROOT_RELS = f"""<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
# Style 0 plain, 1 a date (built-in format 14), 2 bold-like custom plain.
STYLES = f"""<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="{MAIN}"><cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="14"/>
<xf numFmtId="0" fontId="1"/></cellXfs></styleSheet>"""


def workbook(sheets, head="", tail=""):
    entries = "".join(f'<sheet name="{n}" sheetId="{i + 1}" r:id="rId{i + 1}"/>'
                      for i, n in enumerate(sheets))
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<workbook xmlns="{MAIN}" xmlns:r="{REL}" '
            f'xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main">'
            f"{head}<sheets>{entries}</sheets>{tail}</workbook>")


def book_rels(parts):
    rels = "".join(f'<Relationship Id="rId{i + 1}" Type="{REL}/worksheet" Target="{p}"/>'
                   for i, p in enumerate(parts))
    rels += f'<Relationship Id="rIdS" Type="{REL}/styles" Target="styles.xml"/>'
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<Relationships '
            f'xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{rels}'
            "</Relationships>")


def sheet(rows):
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="{MAIN}"><sheetData>{rows}</sheetData></worksheet>'


def row(number, cells):
    return f'<row r="{number}">{cells}</row>'


def num(ref, value, style=0):
    return f'<c r="{ref}" s="{style}"><v>{value}</v></c>'


def text(ref, value):
    return f'<c r="{ref}" t="inlineStr"><is><t>{value}</t></is></c>'


def blank(ref):
    return f'<c r="{ref}" s="2"/>'


def write(path, wb, parts):
    """parts: the sheet parts' names in order of the book's sheets, and a
    dictionary of part name -> XML."""
    names, xml = parts
    entries = [("[Content_Types].xml", TYPES), ("_rels/.rels", ROOT_RELS),
               ("xl/workbook.xml", wb), ("xl/_rels/workbook.xml.rels", book_rels(names)),
               ("xl/styles.xml", STYLES)]
    entries += [("xl/" + p, x) for p, x in xml.items()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


def one_sheet(path, rows, head="", tail=""):
    write(path, workbook(["S"], head, tail),
          (["worksheets/sheet1.xml"], {"worksheets/sheet1.xml": sheet(rows)}))


TABLE = (row(1, text("A1", "a") + text("B1", "b") + text("C1", "c")) +
         row(2, num("A2", 1) + num("B2", 2) + num("C2", 3)) +
         row(3, num("A3", 4) + num("B3", 5) + num("C3", 6)))

os.makedirs("faults", exist_ok=True)
# Serials 0, 1 and 1462.5 in the 1904 system: 1904-01-01, 1904-01-02 and
# 1908-01-02 12:00; the extension's workbookPr names no date system.
one_sheet("faults/date1904_ext.xlsx",
          row(1, text("A1", "when")) + row(2, num("A2", 0, 1)) + row(3, num("A3", 1, 1)) +
          row(4, num("A4", 1462.5, 1)),
          head='<workbookPr date1904="1"/>',
          tail='<extLst><ext uri="{79F54976-1DA5-4618-B147-4CDE4B953A38}">'
               '<x14:workbookPr defaultImageDpi="220"/></ext></extLst>')
# A 3x3 table and one styled blank in the last cell of the sheet.
one_sheet("faults/styled_last_cell.xlsx", TABLE + row(1048576, blank("XFD1048576")))
# A 3x3 table and one styled blank at CV200000.
one_sheet("faults/styled_far_blank.xlsx", TABLE + row(200000, blank("CV200000")))
# The table and a value in the last row, one past the rows a read reaches;
# the table and a value in the last column.
one_sheet("faults/value_last_row.xlsx", TABLE + row(1048576, num("A1048576", 9)))
one_sheet("faults/value_last_col.xlsx",
          TABLE.replace('<c r="C3" s="0"><v>6</v></c>', '<c r="C3" s="0"><v>6</v></c>' +
                        num("XFD3", 9)))
# A column of texts, numbers and booleans with one date-styled number among
# them, beside a column of dates only.
kinds = ["0", "1", "TRUE", "FALSE", "cabbage", "", "3.5", "date", "x"]
cells = row(1, text("A1", "mixed") + text("B1", "dates"))
for i, k in enumerate(kinds):
    r = i + 2
    b = num(f"B{r}", 43831 + i, 1)
    if k == "date":
        a = num(f"A{r}", 43831, 1)
    elif k in ("TRUE", "FALSE"):
        a = f'<c r="A{r}" t="b"><v>{1 if k == "TRUE" else 0}</v></c>'
    elif k == "":
        a = ""
    elif k.replace(".", "").isdigit():
        a = num(f"A{r}", k)
    else:
        a = text(f"A{r}", k)
    cells += row(r, a + b)
one_sheet("faults/date_among_texts.xlsx", cells)
# Date-styled numbers outside the calendar beside one inside it.
outside = ["1e308", "-693594", "2958466", "-1", "2958465.5"]
cells = row(1, text("A1", "serial"))
for i, v in enumerate(outside):
    cells += row(i + 2, num(f"A{i + 2}", v, 1))
one_sheet("faults/date_outside.xlsx", cells)
