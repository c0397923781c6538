#!/usr/bin/env python3
"""Files that other programs wrote, read by loadd and by an independent
reader in the same run, every value compared.

The files are the example and test files of Debian's packages (installed by
scripts/deps): readxl's workbooks beside openpyxl (.xlsx) and xlrd (.xls),
haven's and foreign's statistics files beside haven through Rscript,
statsmodels' Stata time series beside pandas' read_stata (its numbers as
stored, converted here: %tC with the leap seconds of tzdata's list), and
Hmisc's SAS transport file of three members beside the CSV that SAS wrote of
its first member. A file whose package is not installed fails the test.

Usage: real_files.py TORVIK SCRATCH"""
import csv
import datetime
import math
import os
import shutil
import subprocess
import sys

import openpyxl
import pandas as pd
import xlrd

TORVIK = os.path.abspath(sys.argv[1])
SCRATCH = os.path.join(os.path.abspath(sys.argv[2]), "readers_real_files")
READXL = "/usr/lib/R/site-library/readxl/extdata"
HAVEN = "/usr/lib/R/site-library/haven/examples"
FOREIGN = "/usr/lib/R/library/foreign/files"
HMISC = "/usr/lib/R/site-library/Hmisc/tests"
STATSMODELS = "/usr/lib/python3/dist-packages/statsmodels/iolib/tests/results"
EPOCH_1960 = -315619200.0
MISSING = object()

failures = []


def fail(where, text):
    failures.append(f"{where}: {text}")


# The Orvik program: every column of the loaded dataframe as lines "COL
# type name" and one "V text" per row (numbers to 15 digits, categories as
# their labels, texts as they stand).
PROGRAM = """struct LoadFileControl ctl;
ctl = LoadFileControlCreate();
ctl.xls.sheet = {sheet};
df = loadd("{file}", ctl);
names = getcolnames(df);
types = __getcoltypes(df);
print "SHAPE " $+ ntos(rows(df)) $+ " " $+ ntos(cols(df));
for j(1, cols(df), 1);
    print "COL " $+ ntos(types[j]) $+ " " $+ names[j];
    if types[j] == 0 or types[j] == 2;
        s = "" $+ df[., j];
        for i(1, rows(s), 1);
            print "V " $+ s[i];
        endfor;
    else;
        x = asmatrix(df[., j]);
        for i(1, rows(x), 1);
            if ismiss(x[i]);
                print "V .";
            else;
                print "V " $+ ntos(x[i], 15);
            endif;
        endfor;
    endif;
endfor;
"""


def orvik_columns(path, sheet=1):
    """[(type, name, [texts])] of loadd's dataframe, or None."""
    name = os.path.basename(path)
    local = os.path.join(SCRATCH, name)
    if not os.path.exists(local):
        shutil.copy(path, local)
    prog = os.path.join(SCRATCH, f"{name}.{sheet}.ov")
    with open(prog, "w") as f:
        f.write(PROGRAM.format(file=name, sheet=sheet))
    run = subprocess.run([TORVIK, "-nb", "-b", prog], capture_output=True, text=True, cwd=SCRATCH,
                         check=False)
    cols = []
    # print pads a text on the left to the field width and ends it with a
    # blank: texts are compared without their outer blanks.
    for line in run.stdout.splitlines():
        line = line.strip()
        if line.startswith("COL "):
            _, kind, col = line.split(" ", 2)
            cols.append((int(kind), col, []))
        elif line.startswith("V ") and cols:
            cols[-1][2].append(line[2:].strip())
        elif line == "V" and cols:
            cols[-1][2].append("")
    if run.returncode != 0 or not cols:
        fail(f"{name} sheet {sheet}", "loadd failed: " + (run.stderr.strip().splitlines() or
                                                          ["no output"])[-1])
        return None
    return cols


def close(a, b):
    return a == b or abs(a - b) <= 1e-13 * max(abs(a), abs(b))


def posix(value):
    if isinstance(value, datetime.datetime):
        return (value.replace(tzinfo=datetime.timezone.utc) -
                datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)).total_seconds()
    return None


def preview_text(value):
    """The text loadd keeps for a workbook cell in a text column."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, datetime.datetime):
        return value.strftime("%m/%d/%Y %H:%M:%S.") + "%03d" % (value.microsecond // 1000)
    if isinstance(value, float) and value == int(value) and abs(value) < 1e15:
        return str(int(value))
    return str(value)


def same_cell(kind, text, value):
    """loadd's text of a cell of a column of kind against the peer's value
    (None missing, numbers, texts, datetimes, booleans)."""
    if kind in (1, 3):
        if text == ".":
            return value is None or value is MISSING or (isinstance(value, float) and
                                                          math.isnan(value))
        x = float(text)
        if isinstance(value, datetime.datetime):
            return kind == 3 and abs(x - posix(value)) < 5e-4
        if isinstance(value, bool):
            return x == int(value)
        return isinstance(value, (int, float)) and close(x, float(value))
    if isinstance(value, (int, float)) and not isinstance(value, bool) and text not in ("", "."):
        try:
            return close(float(text), float(value))
        except ValueError:
            return False
    if value is None or value is MISSING:
        return text in ("", ".")
    return text == preview_text(value).strip()


def compare(where, cols, peer_rows, peer_names=None):
    """cols from loadd against the peer's rows of values, aligned at the
    last row (loadd reads to the end of the table)."""
    n = len(cols[0][2])
    if len(peer_rows) < n:
        fail(where, f"loadd read {n} rows, the peer {len(peer_rows)}")
        return
    if any(len(c[2]) != n for c in cols):
        fail(where, f"columns of different lengths {[len(c[2]) for c in cols]}")
        return
    rows = peer_rows[len(peer_rows) - n:]
    if peer_names is not None and [c[1] for c in cols] != list(peer_names):
        fail(where, f"names {[c[1] for c in cols]} against {list(peer_names)}")
    bad = 0
    for j, (kind, name, texts) in enumerate(cols):
        for i, text in enumerate(texts):
            value = rows[i][j] if j < len(rows[i]) else None
            if not same_cell(kind, text, value):
                bad += 1
                if bad <= 5:
                    fail(where, f"column {name} row {i + 1}: loadd {text!r}, peer {value!r}")
    if bad > 5:
        fail(where, f"{bad} cells differ in all")


def used_rows(rows):
    """Rows and columns trimmed of trailing empty ones."""
    rows = [list(r) for r in rows]
    while rows and all(v is None or v == "" for v in rows[-1]):
        rows.pop()
    width = max((max((j + 1 for j, v in enumerate(r) if v not in (None, "")), default=0)
                 for r in rows), default=0)
    return [r[:width] + [None] * (width - len(r)) for r in rows]


def workbooks():
    for base in ("datasets", "type-me", "geometry", "clippy", "deaths"):
        path = os.path.join(READXL, base + ".xlsx")
        book = openpyxl.load_workbook(path, data_only=True, read_only=True)
        for k, ws in enumerate(book.worksheets):
            # The books' own dimension records may be wrong: every row is read.
            ws.reset_dimensions()
            cols = orvik_columns(path, k + 1)
            if cols:
                rows = used_rows([[c.value for c in r] for r in ws.iter_rows()])
                compare(f"{base}.xlsx sheet {k + 1}", cols, rows)
        path = os.path.join(READXL, base + ".xls")
        book = xlrd.open_workbook(path)
        for k in range(book.nsheets):
            sh = book.sheet_by_index(k)
            rows = []
            for r in range(sh.nrows):
                row = []
                for c in range(sh.ncols):
                    cell = sh.cell(r, c)
                    if cell.ctype == xlrd.XL_CELL_DATE:
                        row.append(xlrd.xldate_as_datetime(cell.value, book.datemode))
                    elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                        row.append(bool(cell.value))
                    elif cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK,
                                        xlrd.XL_CELL_ERROR):
                        row.append(None)
                    else:
                        row.append(cell.value)
                rows.append(row)
            cols = orvik_columns(path, k + 1)
            if cols:
                compare(f"{base}.xls sheet {k + 1}", cols, used_rows(rows))


def haven_rows(path):
    """The file through haven: labelled values as their labels, dates and
    date-times as POSIX seconds, missing values (user-missing too) as NA."""
    out = os.path.join(SCRATCH, os.path.basename(path) + ".haven.csv")
    script = f"""suppressMessages(library(haven))
f <- "{path}"
d <- if (grepl("sav$", f)) read_sav(f) else if (grepl("dta$", f)) read_dta(f) else read_sas(f)
d <- as.data.frame(lapply(d, function(x) {{
  if (is.labelled(x) && !is.character(x)) x <- as_factor(zap_missing(x), levels = "default")
  if (inherits(x, "Date")) x <- as.numeric(x) * 86400
  if (inherits(x, "POSIXct")) x <- as.numeric(x)
  if (is.factor(x)) as.character(x) else if (is.numeric(x)) format(zap_labels(x), digits = 17, trim = TRUE) else as.character(x)
}}), stringsAsFactors = FALSE)
write.csv(d, "{out}", row.names = FALSE, na = "NA")
"""
    run = subprocess.run(["Rscript", "--vanilla", "-e", script], capture_output=True, text=True,
                         check=False)
    if run.returncode != 0:
        fail(os.path.basename(path), "haven failed: " + run.stderr.strip()[-300:])
        return None, None
    with open(out, newline="") as f:
        rows = list(csv.reader(f))

    def value(text):
        if text == "NA":
            return MISSING
        try:
            return float(text)
        except ValueError:
            return text

    return rows[0], [[value(v) for v in r] for r in rows[1:]]


def statfiles():
    for path in (os.path.join(HAVEN, "iris.sav"), os.path.join(HAVEN, "iris.dta"),
                 os.path.join(HAVEN, "iris.sas7bdat"), os.path.join(FOREIGN, "electric.sav")):
        names, rows = haven_rows(path)
        cols = orvik_columns(path)
        if cols and rows is not None:
            # haven's CSV writer makes names syntactic: compare by place.
            compare(os.path.basename(path), cols, rows)


def leap_seconds():
    """POSIX times at which each leap second had ended (tzdata's list)."""
    ends = []
    with open("/usr/share/zoneinfo/leap-seconds.list") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                ends.append(int(line.split()[0]) - 2208988800)
    return ends[1:]


def stata_times():
    path = os.path.join(STATSMODELS, "time_series_examples.dta")
    reader = pd.io.stata.StataReader(path)
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        data = reader.read(convert_dates=False)
    formats = reader.fmtlist
    ends = leap_seconds()

    def convert(x, fmt):
        if x is None or (isinstance(x, float) and math.isnan(x)):
            return None
        f = fmt.lstrip("%-")
        if f.startswith("tC"):
            t = x / 1000 + EPOCH_1960
            k = 0
            for e in ends:
                if t < e + k - 1:
                    break
                k += 1
            return datetime.datetime.utcfromtimestamp(0) + datetime.timedelta(seconds=t - k)
        if f.startswith("tc"):
            return datetime.datetime.utcfromtimestamp(0) + datetime.timedelta(
                seconds=x / 1000 + EPOCH_1960)
        if f.startswith("td") or f.startswith("d"):
            return datetime.datetime.utcfromtimestamp(0) + datetime.timedelta(
                seconds=x * 86400 + EPOCH_1960)
        return float(x)

    rows = [[convert(v, formats[j]) for j, v in enumerate(r)] for r in data.itertuples(index=False)]
    cols = orvik_columns(path)
    if cols:
        compare("time_series_examples.dta", cols, rows, list(data.columns))


def transport_members():
    path = os.path.join(HMISC, "test2.xpt")
    with open(os.path.join(HMISC, "csv", "TEST.csv"), newline="") as f:
        table = list(csv.reader(f))
    # d1 holds SAS days, dt1 SAS seconds: loadd's dates are POSIX seconds.
    rows = []
    for r in table[1:]:
        race, age, d1, dt1, t1 = map(float, r)
        rows.append([race, age, datetime.datetime.utcfromtimestamp(d1 * 86400 + EPOCH_1960),
                     datetime.datetime.utcfromtimestamp(dt1 + EPOCH_1960), t1])
    cols = orvik_columns(path)
    if cols:
        if len(cols[0][2]) != len(rows):
            fail("test2.xpt", f"loadd read {len(cols[0][2])} rows, SAS's CSV holds {len(rows)}")
        compare("test2.xpt", cols, rows, [n.upper() for n in table[0]])


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    workbooks()
    statfiles()
    stata_times()
    transport_members()
    for line in failures:
        print(line)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
