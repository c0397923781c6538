#!/usr/bin/python3
"""Writes iso_dates.xlsx (openpyxl) for loadd_iso_dates.ov: a column of date
cells that hold their dates as ISO 8601 texts (t="d", openpyxl's iso_dates)
beside a column of numbers. Run by hand from this folder; the book is kept
beside the test."""
import datetime

import openpyxl

wb = openpyxl.Workbook()
wb.iso_dates = True
ws = wb.active
ws.append(["stamp", "n"])
ws.append([datetime.datetime(2024, 3, 10, 2, 30, 15), 1])
ws.append([datetime.date(1999, 12, 31), 2])
ws.append([datetime.datetime(1900, 1, 1), 3])
ws.append([datetime.datetime(2021, 3, 2, 14, 5, 9), 4])
wb.save("iso_dates.xlsx")
