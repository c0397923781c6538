#!/usr/bin/env python3
"""Writes the fixture books of the spreadsheet tests with independent writers:
books.xlsx with openpyxl, books.xls with xlwt. Run by hand from this folder;
the books are kept beside the tests."""
import datetime

import openpyxl
import xlwt

ROWS = [
    ["item", "price", "when"],
    ["apple", 1.25, datetime.datetime(2021, 3, 2, 14, 5, 9)],
    ["pear", -0.5, datetime.datetime(2020, 2, 29)],
    ["fig", None, True],
]

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Prices"
for r, row in enumerate(ROWS, 1):
    for c, v in enumerate(row, 1):
        if v is not None:
            ws.cell(r, c, v)
wb.create_sheet("Only C5")["C5"] = 3
wb.create_sheet("Empty")
wb.save("books.xlsx")

wb = xlwt.Workbook()
ws = wb.add_sheet("Prices")
date = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
for r, row in enumerate(ROWS):
    for c, v in enumerate(row):
        if isinstance(v, datetime.datetime):
            ws.write(r, c, v, date)
        elif v is not None:
            ws.write(r, c, v)
wb.add_sheet("Only C5").write(4, 2, 3)
wb.add_sheet("Empty")
wb.save("books.xls")
