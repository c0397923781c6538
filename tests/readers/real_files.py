#!/usr/bin/env python3
"""Files that other programs wrote, read by loadd and by an independent
reader in the same run, every value compared.

The files are the example and test files of Debian's packages (installed by
scripts/deps): readxl's workbooks beside openpyxl (.xlsx) and xlrd (.xls),
haven's and foreign's statistics files beside haven through Rscript,
statsmodels' Stata time series beside pandas' read_stata (its numbers as
stored, converted here: %tC with the leap seconds of tzdata's list, the
weeks to years as their first days), and
Hmisc's SAS transport file of three members beside the CSV that SAS wrote of
its first member. Further packages' delimited texts (data.table's fread
tests, readr's, vroom's, knitr's, palmerpenguins', dslabs', rio's, zoo's and
ape's data, R's own, distro-info-data's release tables, matplotlib's sample
data, scikit-learn's data sets, NumPy's test sets, httpuv's and
rmarkdown's test files) beside pandas' read_csv of the same bytes, their
workbooks (openxlsx, gdata, rio, dslabs) beside openpyxl and xlrd, and
their statistics files (readstata13's Stata files beside pandas'
read_stata, PSPP's example SPSS files beside haven), and Stata files that pandas
writes of texts that end in blanks. A missing cell of any
column is a missing value; a missing text is a missing cell. A file whose
package is not installed fails the test.

Usage: real_files.py TORVIK SCRATCH"""
import csv
import datetime
import gzip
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
SITE = "/usr/lib/R/site-library"
PY = "/usr/lib/python3/dist-packages"
EPOCH_1960 = -315619200.0
# A workbook's time of day without a date is dated 1 January 1900, as a
# delimited text's times are.
EPOCH_1900 = -2208988800.0
MISSING = object()
EXCEL_ERRORS = ("#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A")

failures = []
# The scratch copy of each file by its source: files of the same name from
# two packages are kept apart.
local_names = {}


def fail(where, text):
    failures.append(f"{where}: {text}")


# The Orvik program: every column of the loaded dataframe as lines "COL
# type name" and one line per row: "M" for a missing cell, else "V text"
# (numbers to 15 digits, categories as their labels, texts as they stand).
PROGRAM = """struct LoadFileControl ctl;
ctl = LoadFileControlCreate();
ctl.xls.sheet = {sheet};
ctl.header_row = {header};
ctl.csv.delimiter = "{delimiter}";
df = loadd("{file}", ctl);
print "SHAPE " $+ ntos(rows(df)) $+ " " $+ ntos(cols(df));
if rows(df) == 0;
    end;
endif;
names = getcolnames(df);
types = __getcoltypes(df);
for j(1, cols(df), 1);
    print "COL " $+ ntos(types[j]) $+ " " $+ names[j];
    x = asmatrix(df[., j]);
    if types[j] == 0 or types[j] == 2;
        s = "" $+ df[., j];
        for i(1, rows(s), 1);
            if ismiss(x[i]);
                print "M";
            else;
                print "V " $+ s[i];
            endif;
        endfor;
    else;
        for i(1, rows(x), 1);
            if ismiss(x[i]);
                print "M";
            else;
                print "V " $+ ntos(x[i], 15);
            endif;
        endfor;
    endif;
endfor;
"""


def orvik_columns(path, sheet=1, header=-1, delimiter="", local_name=None):
    """[(type, name, [texts, None where missing])] of loadd's dataframe,
    or None."""
    name = local_name or os.path.basename(path)
    if local_names.setdefault(name, path) != path:
        name = f"{len(local_names)}_{name}"
        local_names.setdefault(name, path)
    local = os.path.join(SCRATCH, name)
    if not os.path.exists(local):
        if path.endswith(".gz"):
            with gzip.open(path, "rb") as src, open(local, "wb") as dst:
                shutil.copyfileobj(src, dst)
        else:
            shutil.copy(path, local)
    prog = os.path.join(SCRATCH, f"{name}.{sheet}.ov")
    with open(prog, "w") as f:
        f.write(PROGRAM.format(file=name, sheet=sheet, header=header,
                               delimiter={"\t": "\\t"}.get(delimiter, delimiter)))
    run = subprocess.run([TORVIK, "-nb", "-b", prog], capture_output=True, text=True, cwd=SCRATCH,
                         check=False, errors="surrogateescape")
    cols = []
    if run.returncode == 0 and "SHAPE 0 0" in run.stdout:
        return []
    # print pads a text on the left to the field width and ends it with a
    # blank: texts are compared without their outer blanks.
    for line in run.stdout.splitlines():
        line = line.strip()
        if line.startswith("COL "):
            _, kind, col = (line.split(" ", 2) + [""])[:3]
            cols.append((int(kind), col, []))
        elif line.startswith("V ") and cols:
            cols[-1][2].append(line[2:].strip())
        elif line == "V" and cols:
            cols[-1][2].append("")
        elif line == "M" and cols:
            cols[-1][2].append(None)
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
    if isinstance(value, datetime.time):
        ms = value.microsecond // 1000
        return value.strftime("%H:%M:%S") + (".%03d" % ms if ms else "")
    if isinstance(value, float) and value == int(value) and abs(value) < 1e15:
        return str(int(value))
    return str(value)


def same_cell(kind, text, value):
    """loadd's text of a cell of a column of kind against the peer's value
    (None missing, numbers, texts, datetimes, booleans)."""
    if text is None:
        # A missing cell: a missing value, an empty text (the one rule for a
        # missing text) or an error cell of a workbook (as openpyxl gives
        # it, its error text).
        return (value is None or value is MISSING or value == "" or value in EXCEL_ERRORS or
                (isinstance(value, float) and math.isnan(value)))
    if kind in (1, 3):
        x = float(text)
        if isinstance(value, datetime.datetime):
            return kind == 3 and abs(x - posix(value)) < 5e-4
        if isinstance(value, datetime.time):
            seconds = (value.hour * 60 + value.minute) * 60 + value.second + value.microsecond / 1e6
            return kind == 3 and abs(x - (EPOCH_1900 + seconds)) < 5e-4
        if isinstance(value, bool):
            return x == int(value)
        return isinstance(value, (int, float)) and close(x, float(value))
    if isinstance(value, (int, float)) and not isinstance(value, bool) and text not in ("", "."):
        try:
            return close(float(text), float(value))
        except ValueError:
            return False
    if value is None or value is MISSING:
        return False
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


def workbook_xlsx(path, where=None):
    book = openpyxl.load_workbook(path, data_only=True, read_only=True)
    for k, ws in enumerate(book.worksheets):
        # The books' own dimension records may be wrong: every row is read.
        ws.reset_dimensions()
        cols = orvik_columns(path, k + 1)
        if cols:
            rows = used_rows([[c.value for c in r] for r in ws.iter_rows()])
            compare(f"{where or os.path.basename(path)} sheet {k + 1}", cols, rows)


def workbook_xls(path, where=None):
    book = xlrd.open_workbook(path)
    for k in range(book.nsheets):
        sh = book.sheet_by_index(k)
        rows = []
        for r in range(sh.nrows):
            row = []
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_DATE:
                    # xlrd's tuple of a serial below 1 has no date: a time
                    # of day, as openpyxl reads it.
                    parts = xlrd.xldate_as_tuple(cell.value, book.datemode)
                    row.append(datetime.time(*parts[3:]) if parts[:3] == (0, 0, 0) else
                               xlrd.xldate_as_datetime(cell.value, book.datemode))
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    row.append(bool(cell.value))
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    # A cell that holds an error is used, and missing.
                    row.append(MISSING)
                elif cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    row.append(None)
                else:
                    row.append(cell.value)
            rows.append(row)
        cols = orvik_columns(path, k + 1)
        if cols:
            compare(f"{where or os.path.basename(path)} sheet {k + 1}", cols, used_rows(rows))


def workbooks():
    for base in ("datasets", "type-me", "geometry", "clippy", "deaths"):
        workbook_xlsx(os.path.join(READXL, base + ".xlsx"))
        workbook_xls(os.path.join(READXL, base + ".xls"))


# Further packages' workbooks (openxlsx, gdata, rio, dslabs): every sheet
# beside openpyxl or xlrd.
MORE_WORKBOOKS = [
    f"{SITE}/openxlsx/extdata/readTest.xlsx",
    f"{SITE}/openxlsx/extdata/loadExample.xlsx",
    f"{SITE}/openxlsx/extdata/inlineStr.xlsx",
    f"{SITE}/gdata/xls/ExampleExcelFile.xlsx",
    f"{SITE}/gdata/xls/ExampleExcelFile.xls",
    f"{SITE}/gdata/xls/iris.xls",
    f"{SITE}/gdata/xls/wide.xlsx",
    f"{SITE}/gdata/xls/latin-1.xls",
    f"{SITE}/rio/examples/iris.xls",
    f"{SITE}/dslabs/extdata/2010_bigfive_regents.xls",
]


def more_workbooks():
    for path in MORE_WORKBOOKS:
        (workbook_xlsx if path.endswith("xlsx") else workbook_xls)(path)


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
        # Periods as their first days: 52 weeks a year (the last one runs
        # to the year's end), months, quarters and half-years from 1960,
        # and years.
        n = int(math.floor(x))
        if f.startswith("tw"):
            return datetime.datetime(1960 + n // 52, 1, 1) + datetime.timedelta(days=7 * (n % 52))
        for code, per_year in (("tm", 12), ("tq", 4), ("th", 2)):
            if f.startswith(code):
                return datetime.datetime(1960 + n // per_year, 1 + (n % per_year) * 12 // per_year,
                                         1)
        if f.startswith("ty"):
            return datetime.datetime(n, 1, 1)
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


DT = f"{SITE}/data.table/tests"
MPL = "/usr/share/matplotlib/mpl-data/sample_data"
SKL = f"{PY}/sklearn/datasets/data"
# Delimited texts of further packages: (path, separator as pandas reads
# it, the header row from 1 (0 none), the encoding pandas reads, whether
# loadd is given the separator). loadd is given the header row, as the
# import dialog gives it, and finds the separator itself unless it is
# given: a file of dates such as "10 Feb 2005|43.78" has as many blanks as
# bars in every line, and the blank is the separator a sniffer prefers.
DELIMITED = [
    (f"{DT}/russellCRLF.csv", ",", 1, "latin-1", False),
    (f"{DT}/issue_1087_utf8_bom.csv", ",", 1, "utf-8-sig", False),
    (f"{DT}/utf16le.txt", ",", 1, "utf-16", False),
    (f"{DT}/utf16be.txt", ",", 1, "utf-16", False),
    (f"{DT}/quoted_no_header.csv", ",", 0, "utf-8", False),
    (f"{DT}/issue_563_fread.txt", ",", 1, "utf-8", False),
    (f"{DT}/issue_773_fread.txt", "|", 1, "utf-8", False),
    (f"{DT}/issue_1330_fread.txt", "\t", 1, "utf-8", False),
    (f"{DT}/1680-fread-header-encoding.csv", ";", 1, "latin-1", False),
    (f"{DT}/fread_blank.txt", ",", 1, "utf-8", False),
    (f"{SITE}/readr/extdata/mtcars.csv", ",", 1, "utf-8", False),
    (f"{SITE}/readr/extdata/chickens.csv", ",", 1, "utf-8", False),
    (f"{SITE}/readr/extdata/challenge.csv", ",", 1, "utf-8", False),
    (f"{SITE}/readr/extdata/mini-gapminder-africa.csv", ",", 1, "utf-8", False),
    (f"{SITE}/vroom/extdata/mtcars-4.csv", ",", 1, "utf-8", False),
    (f"{SITE}/knitr/examples/download_count.csv", ",", 1, "utf-8", False),
    (f"{SITE}/palmerpenguins/extdata/penguins.csv", ",", 1, "utf-8", False),
    (f"{SITE}/palmerpenguins/extdata/penguins_raw.csv", ",", 1, "utf-8", False),
    (f"{SITE}/dslabs/extdata/murders.csv", ",", 1, "utf-8", False),
    (f"{SITE}/dslabs/extdata/olive.csv", ",", 1, "utf-8", False),
    (f"{SITE}/dslabs/extdata/carbon_emissions.csv", ",", 1, "utf-8", False),
    (f"{SITE}/dslabs/extdata/ssa-death-probability.csv", ",", 1, "utf-8", False),
    (f"{SITE}/rio/examples/noheader.csv", ",", 0, "utf-8", False),
    (f"{SITE}/zoo/doc/demo1.txt", "|", 0, "utf-8", True),
    (f"{SITE}/zoo/doc/demo2.txt", ",", 0, "utf-8", False),
    (f"{SITE}/ape/data/carnivora.csv.gz", ";", 1, "utf-8", False),
    ("/usr/lib/R/library/utils/misc/exDIF.csv", ",", 1, "utf-8", False),
    ("/usr/share/R/doc/CRAN_mirrors.csv", ",", 1, "utf-8", False),
    ("/usr/share/distro-info/debian.csv", ",", 1, "utf-8", False),
    ("/usr/share/distro-info/ubuntu.csv", ",", 1, "utf-8", False),
    (f"{MPL}/msft.csv", ",", 1, "utf-8", False),
    (f"{MPL}/Stocks.csv", ",", 2, "utf-8", False),
    (f"{MPL}/percent_bachelors_degrees_women_usa.csv", ",", 1, "utf-8", False),
    (f"{SKL}/iris.csv", ",", 1, "utf-8", False),
    (f"{SKL}/wine_data.csv", ",", 1, "utf-8", False),
    (f"{SKL}/boston_house_prices.csv", ",", 2, "utf-8", False),
    (f"{PY}/numpy/random/tests/data/mt19937-testset-1.csv", ",", 1, "utf-8", False),
    ("/usr/share/doc/r-cran-httpuv/tests/testthat/apps/content/mtcars.csv", ",", 1, "utf-8", False),
    ("/usr/share/doc/r-cran-rmarkdown/tests/testthat/resources/empty.csv", ",", 1, "utf-8", False),
    # statsmodels' test results with classic Mac line ends (lone carriage
    # returns).
    (f"{PY}/statsmodels/tsa/regime_switching/tests/results/mar_filardo.csv", ",", 1, "utf-8",
     False),
    (f"{PY}/statsmodels/tsa/statespace/tests/results/results_wpi1_ar3_stata.csv", ",", 1, "utf-8",
     False),
    # R's results: columns of a few numbers and many NA.
    (f"{PY}/statsmodels/tsa/statespace/tests/results/results_exact_initial_dfm_R.csv", ",", 1,
     "utf-8", False),
    # Numbers padded with blanks, and NaN among numbers.
    (f"{PY}/statsmodels/tsa/tests/results/stl_test_results.csv", ",", 1, "utf-8", False),
    (f"{PY}/statsmodels/tsa/tests/results/bds_results.csv", ",", 0, "utf-8", False),
]


def number_of(text):
    """A field's number as a reader of numbers takes it (hexadecimal forms
    too), or None."""
    t = text.strip()
    try:
        return float(t)
    except ValueError:
        pass
    try:
        return float(int(t, 0))
    except ValueError:
        return None


def same_field(kind, cell, raw):
    """loadd's cell (None missing) of a column of kind against the field's
    text as pandas reads it."""
    t = raw.strip()
    if cell is None:
        return t == "" or (kind in (1, 3) and t in (".", "NA", "N/A", "NaN"))
    if kind == 3:
        when = pd.to_datetime(t, errors="coerce")
        return not pd.isna(when) and abs(float(cell) - posix(when.to_pydatetime())) < 5e-4
    if kind == 1:
        x = number_of(t)
        return x is not None and close(float(cell), x)
    return cell == t


def delimited():
    for path, sep, header, encoding, given in DELIMITED:
        where = os.path.basename(path)
        local = where[:-3] if where.endswith(".gz") else where
        cols = orvik_columns(path, header=header, delimiter=sep if given else "", local_name=local)
        source = os.path.join(SCRATCH, local)
        # pandas makes leading columns an index where the records are wider
        # than the names line: the fields are read by position, as many as
        # the widest record has, and the names line apart.
        with open(source, newline="", encoding=encoding) as f:
            lines = [r for r in csv.reader(f, delimiter=sep) if r]
        width = max((len(r) for r in lines), default=0)
        options = dict(sep=sep, encoding=encoding, header=None, names=list(range(width)),
                       skiprows=header, skip_blank_lines=False)
        try:
            raw = pd.read_csv(source, dtype=str, keep_default_na=False, **options) if width else None
            typed = pd.read_csv(source, **options) if width else None
        except pd.errors.EmptyDataError:
            raw = typed = None
        if raw is not None:
            names = (lines[header - 1] + [""] * width)[:width] if header else list(range(width))
            raw.columns = [f"Unnamed: {j}" if header and n == "" else n for j, n in enumerate(names)]
        if raw is None or len(raw) == 0:
            if cols:
                fail(where, f"pandas reads no row, loadd {len(cols[0][2])}")
            continue
        if not cols:
            if cols is not None:
                fail(where, f"loadd read no row, pandas {len(raw)}")
            continue
        if encoding == "latin-1":
            # loadd keeps the file's bytes: its texts are those bytes.
            raw = raw.applymap(lambda t: t.encode("latin-1").decode("utf-8", "surrogateescape"))
            raw.columns = [str(c).encode("latin-1").decode("utf-8", "surrogateescape")
                           for c in raw.columns]
        if len(cols) != raw.shape[1] or len(cols[0][2]) != raw.shape[0]:
            fail(where, f"loadd {len(cols[0][2])} x {len(cols)}, pandas {raw.shape[0]} x "
                 f"{raw.shape[1]}")
            continue
        if header:
            want = [f"X{j + 1}" if str(n).startswith("Unnamed: ") else str(n)
                    for j, n in enumerate(raw.columns)]
            got = [c[1] for c in cols]
            if got != want and len(set(want)) == len(want):
                fail(where, f"names {got[:6]} against pandas {want[:6]}")
        bad = 0
        for j, (kind, name, cells) in enumerate(cols):
            column = raw.iloc[:, j]
            if (pd.api.types.is_numeric_dtype(typed.iloc[:, j]) and typed.iloc[:, j].notna().any()
                    and kind not in (1, 3)):
                fail(where, f"column {name}: pandas reads numbers, loadd type {kind}")
            for i, (cell, text) in enumerate(zip(cells, column)):
                if not same_field(kind, cell, text):
                    bad += 1
                    if bad <= 5:
                        fail(where, f"column {name} row {i + 1}: loadd {cell!r}, pandas {text!r}")
        if bad > 5:
            fail(where, f"{bad} cells differ in all")


def plain(value):
    """A value of pandas' frame as a Python value: NumPy scalars as Python
    numbers, NaN and NaT as None."""
    if value is None or (not isinstance(value, str) and pd.isna(value)):
        return None
    if hasattr(value, "item") and not isinstance(value, pd.Timestamp):
        return value.item()
    if isinstance(value, pd.Timestamp):
        return value.to_pydatetime()
    return value


READSTATA13 = f"{SITE}/readstata13/extdata"
PSPP = "/usr/share/pspp/examples"


def more_statfiles():
    """readstata13's Stata files beside pandas' own Stata reader (value
    labels as their labels, dates as dates), PSPP's SPSS files beside
    haven."""
    import warnings
    for base in ("statacar", "missings", "datetime", "nonint", "underscore", "gen_fac", "encode"):
        path = os.path.join(READSTATA13, base + ".dta")
        try:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                data = pd.read_stata(path, convert_categoricals=True, convert_dates=True)
        except Exception as e:  # pylint: disable=broad-except
            fail(base + ".dta", f"pandas cannot read it ({e}); loadd not compared")
            continue
        rows = [[plain(v) for v in r] for r in data.astype(object).itertuples(index=False)]
        cols = orvik_columns(path)
        if cols:
            compare(base + ".dta", cols, rows, list(data.columns))
    for base in ("hotel", "personnel", "physiology", "repairs", "horticulture"):
        path = os.path.join(PSPP, base + ".sav")
        names, rows = haven_rows(path)
        cols = orvik_columns(path)
        if cols and rows is not None:
            compare(base + ".sav", cols, rows)


# Texts as loadd's dataframe holds them, each between brackets, so that
# their blanks show.
TEXTS_PROGRAM = """df = loadd("{file}");
s = "" $+ df[., 1];
for i(1, rows(s), 1);
    print "T[" $+ s[i] $+ "]";
endfor;
"""


def stata_blanks():
    """Blanks at the ends of Stata texts are the texts' own: fixed-width
    (str#) ones as long ones (strL), in the files pandas' to_stata writes in
    formats 114, 117, 118 and 119 (whose long texts ReadStat 1.1.8 does not
    find), read back by pandas' read_stata."""
    frame = pd.DataFrame({"name": ["Vole ", "two  ", "x", "  lead", "   ", "end"],
                          "n": [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]})
    cases = [(v, []) for v in (114, 117, 118, 119)] + [(v, ["name"]) for v in (117, 118, 119)]
    for version, strl in cases:
        name = f"blanks_{version}{'_strl' if strl else ''}.dta"
        path = os.path.join(SCRATCH, name)
        options = {"convert_strl": strl} if strl else {}
        frame.to_stata(path, version=version, write_index=False, **options)
        want = list(pd.read_stata(path)["name"])
        prog = os.path.join(SCRATCH, name + ".ov")
        with open(prog, "w") as f:
            f.write(TEXTS_PROGRAM.format(file=name))
        run = subprocess.run([TORVIK, "-nb", "-b", prog], capture_output=True, text=True,
                             cwd=SCRATCH, check=False)
        got = [line[line.index("T[") + 2:line.rindex("]")] for line in run.stdout.splitlines()
               if "T[" in line]
        if run.returncode != 0 or got != want:
            fail(name, f"loadd {got!r}, pandas {want!r} {run.stderr.strip()[-200:]}")


# Differences from the peers that are conventions of the readers, written in
# doc/limits.md, by the file (and sheet) they show in, each with its reason;
# they are reported, not counted. A file listed here that reads with no
# difference fails the test, so that the list stays true.
KNOWN = {
    "wide.xlsx sheet 1": "a sheet with values in the format's last column (XFD, the 16384th) "
                         "is refused: the spreadsheet procedures read an .xlsx sheet to "
                         "column 16383 (doc/limits.md, spreadsheet workbooks)",
    "issue_773_fread.txt": "records of two and three fields: the dialect sniffer takes as "
                           "separator only a character of the same count in nearly every line, "
                           "and finds none (doc/limits.md, the sniffers' conventions)",
    "noheader.csv": "a column of 7- and 8-digit numbers is tested for dates of %Y%m%d by the "
                    "column sniffer and, since its cells do not all convert, keeps its texts "
                    "(doc/limits.md, the sniffers' conventions)",
    "CRAN_mirrors.csv": "the dialect sniffer takes the colon of the URLs (one in every line) "
                        "over the comma the quoted fields show, and the load stops at the "
                        "first line that does not read so (doc/limits.md, the sniffers' "
                        "conventions)",
}


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    workbooks()
    statfiles()
    stata_times()
    transport_members()
    more_workbooks()
    delimited()
    more_statfiles()
    stata_blanks()
    def shows(f, k):
        return f.startswith(k) and f[len(k):len(k) + 1] in (":", " ")

    known = [f for f in failures if any(shows(f, k) for k in KNOWN)]
    unknown = [f for f in failures if f not in known]
    for k, why in KNOWN.items():
        if not any(shows(f, k) for f in known):
            unknown.append(f"{k}: listed as a known difference ({why}) but reads as the peer does")
        else:
            print(f"known: {k}: {why}")
    for line in unknown:
        print(line)
    print("ok" if not unknown else f"{len(unknown)} failures")
    return 1 if unknown else 0


if __name__ == "__main__":
    sys.exit(main())
