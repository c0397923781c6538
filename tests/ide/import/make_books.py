#!/usr/bin/python3
# Writes the spreadsheet fixtures of the import reader tests into the folder
# given: their content is fixed here, and the tests compare against it.
#   books.xlsx  sheet "Data": a names row, then numbers, a text, a date and
#               time, a boolean and an error cell; an empty sheet "Empty";
#               sheet "Long": 25 rows of one column.
#   books.xlsm  the same workbook under the macro-enabled suffix, and books
#               under no suffix at all.
#   empty.xlsx  two empty sheets.
#   old.xls     (also written as OLD.XLS): sheet "Old" with a names row and
#               two rows of numbers and texts.
import datetime
import shutil
import sys

import openpyxl
import xlwt

out = sys.argv[1]

book = openpyxl.Workbook()
data = book.active
data.title = "Data"
data.append(["x", "label", "when", "flag"])
data.append([0.1, "one", datetime.datetime(2024, 3, 15, 8, 5), True])
data.append([1 / 3, "two", datetime.datetime(1999, 12, 31, 23, 59, 58), False])
data.append([-2.5e10, "three", datetime.datetime(2024, 1, 2), None])
error = data.cell(row=4, column=4)
error.value = "#DIV/0!"
error.data_type = "e"
book.create_sheet("Empty")
long = book.create_sheet("Long")
for i in range(25):
    long.append([i])
book.save(out + "/books.xlsx")
shutil.copy(out + "/books.xlsx", out + "/books.xlsm")
# The same workbook under a name without a suffix.
shutil.copy(out + "/books.xlsx", out + "/books")

# Two sheets, both empty.
empty = openpyxl.Workbook()
empty.active.title = "First"
empty.create_sheet("Second")
empty.save(out + "/empty.xlsx")

old = xlwt.Workbook()
sheet = old.add_sheet("Old")
for c, name in enumerate(["n", "word"]):
    sheet.write(0, c, name)
sheet.write(1, 0, 7)
sheet.write(1, 1, "seven")
sheet.write(2, 0, 0.25)
sheet.write(2, 1, "quarter")
old.save(out + "/old.xls")
shutil.copy(out + "/old.xls", out + "/OLD.XLS")
