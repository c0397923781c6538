#!/usr/bin/env python3
"""loadd and csvReadM over the shapes of table that users have, in every
delimiter, against pandas' read_csv of the same bytes.

Each shape (numbers only, texts only, dates only, one column, a header
only, an empty file, all missing, an empty last column, a last record
without its line end, a missing text, the encodings UTF-8 with a mark
and UTF-16 with either mark, and lines ended by lone carriage returns) is written under the build tree with the comma,
the tab, the semicolon and the blank, and loaded by loadd (the delimiter
found from the text, and given) and by csvReadM (the delimiter given). Every
cell is compared with pandas: its numbers, its texts, NaN as a missing value
(a missing text is a missing cell, as a missing number), dates as the
seconds since 1970 that pandas' to_datetime gives. A file that is no text in
UTF-8 (UTF-16 without its mark) must be refused with the file's name and the
reason, and so must a delimited text named .dat, which csvReadM reads. Usage: delimited_shapes.py TORVIK SCRATCH"""
import csv
import math
import os
import shutil
import subprocess
import sys

import pandas as pd

TORVIK = os.path.abspath(sys.argv[1])
SCRATCH = os.path.join(os.path.abspath(sys.argv[2]), "readers_delimited_shapes")

# name: (rows of fields, line end after the last record, encoding[, line
# end: a line feed unless given])
SHAPES = {
    "numbers": ([["a", "b"], ["1", "2.5"], ["3", "-4"], ["5", "1e3"]], True, "utf-8"),
    "texts": ([["name", "grp"], ["ann", "a"], ["bob", "b"], ["cy", "a"]], True, "utf-8"),
    "dates": ([["day", "when"], ["2024-01-02", "2023-12-31"], ["2024-03-04", "2020-02-29"]], True,
              "utf-8"),
    "one_column": ([["x"], ["1"], ["2"], ["3"]], True, "utf-8"),
    "header_only": ([["a", "b", "c"]], True, "utf-8"),
    "empty": ([], True, "utf-8"),
    "all_missing": ([["a", "b"], ["", ""], ["", ""]], True, "utf-8"),
    "empty_last_column": ([["a", "b", "c"], ["1", "2", ""], ["3", "4", ""]], True, "utf-8"),
    "no_last_line_end": ([["a", "b"], ["1", "xy"], ["3", "yz"]], False, "utf-8"),
    "missing_text": ([["id", "name", "score"], ["1", "ann", "3.5"], ["2", "", "4"],
                      ["3", "cy", ""]], True, "utf-8"),
    # R's missing values: a column of one number and NA reads as numbers.
    "na_numbers": ([["a", "b"], ["1", "2"], ["NA", "3"], ["NA", "N/A"], ["NA", "4"], ["NA", "5"]],
                   True, "utf-8"),
    "nan_numbers": ([["a", "b"], ["1", "NaN"], ["NaN", "3"], ["2", "4"]], True, "utf-8"),
    # Numbers with blanks around them, as fixed-width writers leave them.
    "padded_numbers": ([["a", "b"], ["   1 ", "xx"], ["  22", "yy"], ["3   ", "zz"]], True, "utf-8"),
    "short_records": ([["a", "b", "c"], ["1", "2", "3"], ["4", "5"], ["6"]], True, "utf-8"),
    # A record wider than the 200 records the types are guessed from: its
    # field past the sample's width is kept (as a text).
    "wider_late": ([["n", "text"]] + [[str(i), "x"] for i in range(250)] + [["9", "y", "3"]], True,
                   "utf-8"),
    "utf8_mark": ([["k", "v"], ["1", "\u00e9t\u00e9"], ["2", "x"]], True, "utf-8-sig"),
    "utf16_be": ([["k", "v"], ["1", "\u00e9t\u00e9"], ["2", "\U0001F600"]], True, "utf-16-be-mark"),
    "utf16_le": ([["k", "v"], ["1", "\u00e9t\u00e9"], ["2", "x"]], True, "utf-16-le-mark"),
    # Classic Mac line ends, a lone carriage return after each line: a file
    # of them and no line feed has its lines end there.
    "cr_numbers": ([["a", "b"], ["1", "2.5"], ["3", "-4"], ["5", "1e3"]], True, "utf-8", "\r"),
    "cr_one_column": ([["x"]] + [[str(i)] for i in range(998)], True, "utf-8", "\r"),
    "cr_missing_text": ([["id", "name", "score"], ["1", "ann", "3.5"], ["2", "", "4"],
                         ["3", "cy", ""]], False, "utf-8", "\r"),
    "cr_utf16_le": ([["k", "v"], ["1", "\u00e9t\u00e9"], ["2", "x"]], True, "utf-16-le-mark", "\r"),
}
DELIMITERS = {"comma": ",", "tab": "\t", "semicolon": ";", "blank": " "}

PROGRAM = """struct LoadFileControl ctl;
ctl = LoadFileControlCreate();
ctl.csv.delimiter = "{given}";
ctl.header_row = {header};
df = loadd("{file}", ctl);
print "SHAPE " $+ ntos(rows(df)) $+ " " $+ ntos(cols(df));
if rows(df) > 0;
    names = getcolnames(df);
    types = __getcoltypes(df);
    for j(1, cols(df), 1);
        print "COL " $+ ntos(types[j]) $+ " " $+ names[j];
        x = asmatrix(df[., j]);
        s = "" $+ df[., j];
        for i(1, rows(x), 1);
            if ismiss(x[i]);
                print "M";
            elseif types[j] == 0 or types[j] == 2;
                print "T " $+ s[i];
            else;
                print "N " $+ ntos(x[i], 15);
            endif;
        endfor;
    endfor;
endif;
"""

CSVREADM = """m = csvReadM("{file}", 0, 0, "{given}");
print "SHAPE " $+ ntos(rows(m)) $+ " " $+ ntos(cols(m));
for j(1, cols(m), 1);
    for i(1, rows(m), 1);
        if ismiss(m[i, j]);
            print "M";
        else;
            print "N " $+ ntos(m[i, j], 15);
        endif;
    endfor;
endfor;
"""

failures = []


def fail(where, text):
    failures.append(f"{where}: {text}")


def write(path, rows, line_end, encoding, sep, eol="\n"):
    text = eol.join(sep.join(r) for r in rows)
    if rows and line_end:
        text += eol
    if encoding == "utf-16-be-mark":
        data = b"\xfe\xff" + text.encode("utf-16-be")
    elif encoding == "utf-16-le-mark":
        data = b"\xff\xfe" + text.encode("utf-16-le")
    else:
        data = text.encode(encoding)
    with open(path, "wb") as f:
        f.write(data)


def pandas_frame(path, sep, encoding):
    """pandas' frame of the file, its fields as texts (NaN where empty);
    records of another width than the names line are read by position
    (pandas fills the fields a record lacks with NaN) and the columns past
    the names are "Unnamed: j"."""
    enc = {"utf-16-be-mark": "utf-16", "utf-16-le-mark": "utf-16"}.get(encoding, encoding)
    with open(path, newline="", encoding=enc) as f:
        lines = [r for r in csv.reader(f, delimiter=sep) if r]
    try:
        if lines and any(len(r) != len(lines[0]) for r in lines):
            width = max(len(r) for r in lines)
            frame = pd.read_csv(path, sep=sep, encoding=enc, dtype=str, na_values=[""],
                                keep_default_na=True, header=None, skiprows=1,
                                names=list(range(width)))
            frame.columns = [lines[0][j] if j < len(lines[0]) else f"Unnamed: {j}"
                             for j in range(width)]
            return frame
        return pd.read_csv(path, sep=sep, encoding=enc, keep_default_na=True, dtype=str,
                           na_values=[""])
    except pd.errors.EmptyDataError:
        return None


def run(program, where):
    prog = os.path.join(SCRATCH, where + ".ov")
    with open(prog, "w") as f:
        f.write(program)
    return subprocess.run([TORVIK, "-nb", "-b", prog], capture_output=True, text=True, errors="replace",
                          cwd=SCRATCH, check=False)


def parse(out):
    """SHAPE (rows, cols) and [(type, name, [cells])] of the printed lines;
    a cell is None (missing), ("T", text) or ("N", number)."""
    shape, cols = None, []
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("SHAPE "):
            shape = tuple(int(v) for v in line.split()[1:3])
        elif line.startswith("COL "):
            _, kind, name = (line.split(" ", 2) + [""])[:3]
            cols.append((int(kind), name, []))
        elif line == "M":
            cols[-1][2].append(None) if cols else None
        elif line.startswith("T ") or line == "T":
            cols[-1][2].append(("T", line[2:].strip()))
        elif line.startswith("N "):
            cols[-1][2].append(("N", float(line[2:])))
    return shape, cols


def flat_cells(out):
    cells = []
    for line in out.splitlines():
        line = line.strip()
        if line == "M":
            cells.append(None)
        elif line.startswith("N "):
            cells.append(float(line[2:]))
    return cells


def as_number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


def as_date(column):
    """POSIX seconds of a column that pandas reads as dates, else None."""
    values = column.dropna()
    if values.empty or not all(len(v) == 10 and v[4] == "-" for v in values):
        return None
    stamps = pd.to_datetime(column, format="%Y-%m-%d", errors="coerce")
    return [None if pd.isna(t) else (t - pd.Timestamp("1970-01-01")).total_seconds()
            for t in stamps]


def close(a, b):
    return a == b or abs(a - b) <= 1e-12 * max(abs(a), abs(b))


def check_loadd(where, out, frame):
    shape, cols = parse(out)
    if frame is None or len(frame) == 0:
        if shape is None or shape[0] != 0:
            fail(where, f"loadd read {shape}, pandas no rows")
        return
    if shape != frame.shape:
        fail(where, f"loadd shape {shape}, pandas {frame.shape}")
        return
    want = [f"X{j + 1}" if n.startswith("Unnamed: ") else n for j, n in enumerate(frame.columns)]
    if [c[1] for c in cols] != want:
        fail(where, f"names {[c[1] for c in cols]}, pandas {want}")
    for (kind, name, cells), key in zip(cols, frame.columns):
        column = frame[key]
        numbers = [as_number(v) for v in column]
        dates = as_date(column)
        numeric = all(n is not None or pd.isna(v) for n, v in zip(numbers, column))
        # A column past the names (a wider record's fields) keeps its texts.
        filled = column.notna().any() and not str(key).startswith("Unnamed: ")
        if filled and numeric and kind != 1:
            fail(where, f"column {name} is numbers in pandas, type {kind} in loadd")
        if filled and dates is not None and kind != 3:
            fail(where, f"column {name} is dates in pandas, type {kind} in loadd")
        for i, (cell, value) in enumerate(zip(cells, column)):
            if pd.isna(value):
                ok = cell is None
            elif kind == 3 and dates is not None:
                ok = cell is not None and cell[0] == "N" and close(cell[1], dates[i])
            elif kind == 1 or (kind == 0 and cell and cell[0] == "N"):
                ok = cell is not None and cell[0] == "N" and close(cell[1], float(value))
            else:
                ok = cell == ("T", value)
            if not ok:
                fail(where, f"column {name} row {i + 1}: loadd {cell!r}, pandas {value!r}")


def check_csvreadm(where, out, frame):
    shape = None
    for line in out.splitlines():
        if line.strip().startswith("SHAPE "):
            shape = tuple(int(v) for v in line.split()[1:3])
    if frame is None or len(frame) == 0:
        if shape is None or shape[0] != 0:
            fail(where, f"csvReadM read {shape}, pandas no rows")
        return
    if shape != frame.shape:
        fail(where, f"csvReadM shape {shape}, pandas {frame.shape}")
        return
    cells = flat_cells(out)
    expected = [as_number(v) for key in frame.columns for v in frame[key]]
    for i, (got, want) in enumerate(zip(cells, expected)):
        if want is not None and math.isnan(want):
            want = None
        if (got is None) != (want is None) or (got is not None and not close(got, want)):
            fail(where, f"cell {i + 1} (by columns): csvReadM {got!r}, pandas {want!r}")


def refusal():
    """UTF-16 without its mark: NUL bytes, which neither reader may cut a
    text at."""
    path = os.path.join(SCRATCH, "nomark.csv")
    with open(path, "wb") as f:
        f.write("a,b\nc,d\n".encode("utf-16-le"))
    for who, program in (("loadd", 'x = loadd("nomark.csv");\n'),
                         ("csvReadM", 'x = csvReadM("nomark.csv");\n')):
        r = run(program, "nomark_" + who)
        want = f"ERROR: {who}: nomark.csv, line 1: a NUL byte at character 2: the file is no text"
        said = r.stdout + r.stderr
        if want not in said:
            fail(f"nomark.csv {who}", "not refused as no text: " + said.strip()[-200:])


def dat_text():
    """A delimited text named .dat is no data set: loadd refuses it with the
    file's name and the way to read it (no header file is asked for), and
    csvReadM reads it as pandas does."""
    rows = SHAPES["numbers"][0]
    path = os.path.join(SCRATCH, "table.dat")
    write(path, rows, True, "utf-8", ",")
    for name in ("table.dat", "table"):
        r = run(f'x = loadd("{name}");\n', "dat_loadd")
        want = ("ERROR: loadd: table.dat is no data set (no data set header, and no header file "
                'table.dht beside it); a delimited text of this name is read with '
                'csvReadM("table.dat"), or with loadd under a name ending in .csv or .txt.')
        said = r.stdout + r.stderr
        if want not in said:
            fail(f"loadd {name}", "not refused as no data set: " + said.strip()[-300:])
    r = run(CSVREADM.format(file="table.dat", given=","), "dat_csvreadm")
    if r.returncode != 0:
        fail("table.dat csvReadM", "failed: " + (r.stderr.strip().splitlines() or ["no output"])[-1])
    else:
        check_csvreadm("table.dat csvReadM", r.stdout, pandas_frame(path, ",", "utf-8"))


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    for shape, (rows, line_end, encoding, *eol) in SHAPES.items():
        for dname, sep in DELIMITERS.items():
            # A run of blanks is one separator, as in other readers of
            # blank-separated text: no field is empty or padded there.
            if sep == " " and any(v == "" or v != v.strip() for r in rows for v in r):
                continue
            name = f"{shape}_{dname}.csv"
            path = os.path.join(SCRATCH, name)
            write(path, rows, line_end, encoding, sep, *eol)
            frame = pandas_frame(path, sep, encoding)
            given = {"\t": "\\t"}.get(sep, sep)
            # The blank is given; the others are also found from the text,
            # the header row with them (the import dialog gives both).
            # The sniffer finds a separator from lines of one count: a file of
            # records of several widths has its separator given.
            ragged = len({len(r) for r in rows}) > 1
            for label, g, header in (("found", "", -1), ("given", given, 1)):
                if (sep == " " or ragged) and label == "found":
                    continue
                r = run(PROGRAM.format(file=name, given=g, header=header),
                        f"{shape}_{dname}_{label}")
                if r.returncode != 0:
                    fail(f"{name} loadd ({label})", "failed: " + (r.stderr.strip().splitlines()
                                                                  or ["no output"])[-1])
                else:
                    check_loadd(f"{name} loadd ({label})", r.stdout, frame)
            r = run(CSVREADM.format(file=name, given=given), f"{shape}_{dname}_csvreadm")
            if r.returncode != 0:
                fail(f"{name} csvReadM", "failed: " + (r.stderr.strip().splitlines()
                                                       or ["no output"])[-1])
            else:
                check_csvreadm(f"{name} csvReadM", r.stdout, frame)
    refusal()
    dat_text()
    for line in failures:
        print(line)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
