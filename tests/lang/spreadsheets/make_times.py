#!/usr/bin/python3
"""Writes times.xlsx (openpyxl) and times.xls (xlwt) for loadd_times.ov: a
sheet of an id, a time of day without a date (a serial below 1, formatted
hh:mm:ss; midnight and the last second of a day among them) and a date
with its time. Run by hand from this folder; the books are kept beside the
tests."""
import datetime

import openpyxl
import xlwt

HEADER = ["id", "clock", "stamp"]
ROWS = [
    [1, datetime.time(1, 1, 0), datetime.datetime(2001, 1, 1, 1, 1, 1)],
    [2, datetime.time(0, 0, 0), datetime.datetime(1999, 12, 31, 23, 59, 59)],
    [3, datetime.time(23, 59, 59), datetime.datetime(2024, 2, 29, 12, 0, 0)],
    [4, datetime.time(12, 30, 15), datetime.datetime(1900, 3, 1, 6, 0, 0)],
]

wb = openpyxl.Workbook()
ws = wb.active
ws.append(HEADER)
for row in ROWS:
    ws.append(row)
for r in range(2, len(ROWS) + 2):
    ws.cell(r, 2).number_format = "hh:mm:ss"
    ws.cell(r, 3).number_format = "yyyy-mm-dd hh:mm:ss"
wb.save("times.xlsx")

wb = xlwt.Workbook()
ws = wb.add_sheet("Sheet1")
clock = xlwt.easyxf(num_format_str="hh:mm:ss")
stamp = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
for c, name in enumerate(HEADER):
    ws.write(0, c, name)
for r, (n, t, s) in enumerate(ROWS, 1):
    ws.write(r, 0, n)
    ws.write(r, 1, t, clock)
    ws.write(r, 2, s, stamp)
wb.save("times.xls")
