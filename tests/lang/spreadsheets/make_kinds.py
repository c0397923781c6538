#!/usr/bin/python3
"""Writes kinds.xlsx (openpyxl) and kinds.xls (xlwt) for loadd_kinds.ov: a
first sheet "Notes", and a sheet "Survey" whose table starts below a title
row and a blank row, with booleans and error cells among its numbers and
texts. Run by hand from this folder; the books are kept beside the tests."""
import openpyxl
import xlwt

TITLE = "Survey of 2024"
HEADER = ["id", "done", "score", "note"]
# ("#" + name) stands for an error cell.
ROWS = [
    [1, True, 2.5, "ok"],
    [2, False, "#DIV/0!", "late"],
    [3, True, 4, "#N/A"],
    [4, "#VALUE!", 1.5, "x"],
    [5, False, 3, "fine"],
]

wb = openpyxl.Workbook()
wb.active.title = "Notes"
wb.active["A1"] = "see the next sheet"
ws = wb.create_sheet("Survey")
ws["A1"] = TITLE
for c, name in enumerate(HEADER, 1):
    ws.cell(3, c, name)
for r, row in enumerate(ROWS, 4):
    for c, v in enumerate(row, 1):
        cell = ws.cell(r, c, v)
        if isinstance(v, str) and v.startswith("#"):
            cell.data_type = "e"
wb.save("kinds.xlsx")

ERRORS = {"#DIV/0!": 0x07, "#N/A": 0x2A, "#VALUE!": 0x0F}
wb = xlwt.Workbook()
wb.add_sheet("Notes").write(0, 0, "see the next sheet")
ws = wb.add_sheet("Survey")
ws.write(0, 0, TITLE)
for c, name in enumerate(HEADER):
    ws.write(2, c, name)
for r, row in enumerate(ROWS, 3):
    for c, v in enumerate(row):
        if isinstance(v, str) and v in ERRORS:
            ws.row(r).set_cell_error(c, ERRORS[v])
        else:
            ws.write(r, c, v)
wb.save("kinds.xls")
