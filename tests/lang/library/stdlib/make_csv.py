#!/usr/bin/env python3
"""Writes the delimited-text fixtures of loadd_csv.ov with Python's csv
module, from the values that loadd_csv.ov checks its loads against:

parts.csv   a header line and twelve records: id, name (texts with a comma,
            a quote and an empty one), price (one left empty, one NA), when
            (dates), region (two values).
sales.tsv   tab-separated, the import dialog's missing-value texts N/A and
            "." in a number column and in a text column.
survey.csv  a note line above the names line Q1,Q2,Grp and four records.
quoted.txt  semicolons, texts quoted with a single quote.
late.csv    300 numbers, an empty field, then a text in record 301: past
            the 200 records the column types are guessed from."""
import csv
import pathlib

here = pathlib.Path(__file__).parent

IDS = list(range(1, 13))
NAMES = ["bolt", "nut, hex", 'say "hi"', "", "washer", "pin", "rod", "gear", "cam", "axle", "cog", "tap"]
PRICES = ["0.25", "1e-3", "", "NA", "-7.5", "1000000", "2", "3.125", "0", "12", "13", "14"]
WHEN = ["2024-01-%02d" % d for d in range(1, 13)]
REGION = ["north", "south"] * 6

with open(here / "parts.csv", "w", newline="") as f:
    w = csv.writer(f)
    w.writerow(["id", "name", "price", "when", "region"])
    for row in zip(IDS, NAMES, PRICES, WHEN, REGION):
        w.writerow(row)

with open(here / "sales.tsv", "w", newline="") as f:
    w = csv.writer(f, delimiter="\t")
    w.writerow(["shop", "amount", "note"])
    w.writerows([["a", "10", "ok"], ["b", "N/A", "."], ["c", ".", "N/A"], ["d", "2.5", "late"]])

with open(here / "survey.csv", "w", newline="") as f:
    w = csv.writer(f)
    w.writerow(["exported 2024-12-01"])
    w.writerow(["Q1", "Q2", "Grp"])
    w.writerows([[1, "a", "x"], [2, "b", "y"], [3, "c", "x"], [4, "d", "y"]])

with open(here / "quoted.txt", "w", newline="") as f:
    w = csv.writer(f, delimiter=";", quotechar="'")
    w.writerow(["code", "label"])
    w.writerows([[1, "it's; here"], [2, "plain"], [3, 'a "b"']])

with open(here / "late.csv", "w", newline="") as f:
    w = csv.writer(f)
    w.writerow(["n", "v"])
    for i in range(1, 301):
        w.writerow([i, "" if i == 7 else i / 4])
    w.writerow([301, "see note"])
