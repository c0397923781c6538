#!/usr/bin/env python3
"""Bad input to the standard library (loading, the translator's helpers, the
transformations), one small Orvik program per case: each must end with the error lines of the table (the lines of standard
error that begin with "error"; the library's call positions are left out,
as they name the build tree) and print what the table says first.

Usage: refusals.py TORVIK SCRATCH."""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
STATFILES = os.path.join(HERE, "..", "..", "statfiles")

SET = 'vn = "id" $| "City"; create f = set with ^vn, 0, 8, 1|0; call writer(f, 1~0); call close(f);\n'
ENGINE_FAILED = "Program execute failed\n"
ENDED = "Program terminated with END\n"

# (name, program, error lines, standard output)
CASES = [
    ("no_data_set", 'x = loadd("absent.dat");', ["error : ERROR: loadd: cannot open the data set absent.dat."], ENDED),
    ("no_statfile", 'x = loadd("absent.sav");', ["error : ERROR: loadd: cannot open absent.sav: no such file."], ENDED),
    ("no_h5_file", 'x = loadd("absent.h5");', ["error : ERROR: loadd: cannot open absent.h5: no such file."], ENDED),
    ("no_file_in_h5_name", 'x = loadd("h5://absent.h5/data");',
     ["error : ERROR: loadd: h5://absent.h5/data: no HDF5 file in the name."], ENDED),
    ("no_h5_data_set", 'x = loadd("h5://people.dta/data");',
     ["error : Error in 'h5open': Could not open file 'people.dta'", "error G0720 : File open error"],
     ENGINE_FAILED),
    ("other_kind", 'x = loadd("notes.ov");',
     ["error : ERROR: loadd: notes.ov: files of type 'ov' cannot be loaded."], ENDED),
    # Files of one saved value: absent, an array given a column formula or
    # asked for as a string array.
    ("no_value_file", 'x = loadd("absent.fmt");', ["error : ERROR: loadd: cannot open absent.fmt: no such file."],
     ENDED),
    ("array_formula", 'call datasave("cube.fmt", areshape(seqa(1, 1, 8), 2|2|2)); x = loadd("cube.fmt", "X1");',
     ["error : ERROR: loadd: cube.fmt: an N-dimensional array takes no column formula."], ENDED),
    ("array_as_strings", 'call datasave("cube.fmt", areshape(seqa(1, 1, 8), 2|2|2)); x = loaddsa("cube.fmt");',
     ["error : ERROR: loaddsa: cube.fmt: an N-dimensional array cannot be loaded as a string array."], ENDED),
    # Delimited text: an absent file, a quote left open on line 2, and a
    # control whose separator is the quote character.
    ("no_csv", 'x = loadd("absent.csv");', ["error : ERROR: loadd: cannot open absent.csv: no such file."], ENDED),
    ("csv_open_quote", 'x = loadd("quote.csv");',
     ["error : ERROR: loadd: quote.csv, line 2: CSV_ERR_BAD_CHAR_FIELD : '2'"], ENDED),
    ("csv_separator_quote",
     'struct LoadFileControl c; c = LoadFileControlCreate(); c.csv.delimiter = "\\""; x = loadd("notes.csv", "", c);',
     ["error : ERROR: loadd: notes.csv: CSV_ERR_BAD_ARG_VAL"], ENDED),
    ("csvreadm_absent", 'x = csvReadM("absent.csv");',
     ["error : ERROR: csvReadM: cannot open absent.csv: no such file."], ENDED),
    ("csvreadm_columns", 'x = csvReadM("notes.csv", 0, 1.5);',
     ["error : ERROR: csvReadM: the columns must be numbers from 1."], ENDED),
    ("csvreadm_no_column", 'x = csvReadM("notes.csv", 0, 1|3);',
     ["error : ERROR: csvReadM: notes.csv has no column 3."], ENDED),
    ("workbook", 'x = loaddsa("book.xlsx");',
     ["error : ERROR: loadd: book.xlsx: it is no workbook of Excel 2007 or later, or it is damaged."], ENDED),
    # Workbooks the spreadsheet layer does not read, each with its reason:
    # an Excel 95 book (its records in a stream "Book", of version 0x0500),
    # a book of either format under the other's name, and a text.
    ("workbook_excel95", 'x = loadd("old95.xls");',
     ["error : ERROR: loadd: old95.xls: Excel 95 workbooks are not read (save it as an Excel 97-2003 or later "
      "workbook)."], ENDED),
    ("workbook_xlsx_named_xls", 'x = loadd("package.xls");',
     ["error : ERROR: loadd: package.xls: it is a workbook of Excel 2007 or later (.xlsx), not of the older "
      "format (.xls) its name says."], ENDED),
    ("workbook_xls_named_xlsx", 'x = loadd("older.xlsx");',
     ["error : ERROR: loadd: older.xlsx: it is a workbook of Excel 97-2003 (.xls), not of the newer format "
      "(.xlsx) its name says."], ENDED),
    ("workbook_text", 'x = loadd("notes.xls");',
     ["error : ERROR: loadd: notes.xls: it is no workbook, or it is damaged."], ENDED),
    # A portable file that the statistics-file reader cannot read (PSPP's):
    # the file's name and the reason, and none of the library's own notes.
    ("statfile_unreadable", 'x = loadd("people_pspp.por");',
     ["error : 'people_pspp.por' cannot be read: it is no SPSS portable file, or it is damaged or uses "
      "features that are not read", "error G0117 : Invalid argument"], ENGINE_FAILED),
    # HDF5 data sets: compound elements are not supported; a chunk whose
    # stored size is damaged is refused before the library reads it.
    ("h5_compound", 'x = loadd("h5://types.h5/pairs");',
     ["error : Error in 'h5open': dataset 'pairs' in file 'types.h5' holds compound elements, which are not "
      "supported: only integer, float and enum data sets are read", "error G0720 : File open error"],
     ENGINE_FAILED),
    ("h5_damaged_chunk", 'x = loadd("h5://chunk.h5/d");',
     ["error : Error in 'h5open': dataset 'd' in file 'chunk.h5' is damaged or holds no numbers",
      "error G0720 : File open error"], ENGINE_FAILED),
    ("workbook_sheet",
     'struct LoadFileControl c; c = LoadFileControlCreate(); c.xls.sheet = 9; x = loadd("books.xls", c);',
     ["error : ERROR: loadd: books.xls: the workbook has no sheet 9."], ENDED),
    # Values in the last row or column of a sheet, past those a read reaches.
    ("sheet_last_row", 'x = loadd("value_last_row.xlsx");',
     ["error : ERROR: loadd: value_last_row.xlsx: sheet 1 holds values past row 1048575, "
      "the last row a sheet can be read to."], ENDED),
    ("sheet_last_col", 'x = loadd("value_last_col.xlsx");',
     ["error : ERROR: loadd: value_last_col.xlsx: sheet 1 holds values past column 16383, "
      "the last column a sheet can be read to."], ENDED),
    # aggregate hands its arguments to __aggregate, whose refusals it keeps.
    ("aggregate_method_case", 'x = aggregate({ 1 10, 2 20 }, "Mean");',
     ["error : Error in '__aggregate': requested method: \"Mean\" invalid. Supported options: "
      "\"mean\", \"min\", \"max\", \"median\", \"mode\", \"sum\", \"variance\" and \"sd\"",
      "error G0709 : Incorrect input : __aggregate : 2nd input"], ENGINE_FAILED),
    ("aggregate_one_column", 'x = aggregate({ 1, 2 }, "sum");',
     ["error : Error in '__aggregate': first input must have more than one column",
      "error G0709 : Incorrect input : __aggregate : 1st input"], ENGINE_FAILED),
    ("name_not_string", "x = loadd(3);", ["error : ERROR: loadd: the file name must be a string."], ENDED),
    ("formula_not_string", SET + 'x = loadd("set", 1);',
     ["error : ERROR: loadd: the formula must be a string."], ENDED),
    # A formula that names no column: the column lookup's own error.
    ("unknown_column", SET + 'x = loadd("set", ". - nope");',
     ["error : indexing error: column 'nope' not found.", "error G0472 : Invalid name"], ENGINE_FAILED),
    ("unknown_function", SET + 'x = loadd("set", "mean(id)");',
     ["error : ERROR: loadd: unknown function 'mean' in the formula term 'mean(id)'."], ENDED),
    ("empty_term", SET + 'x = loadd("set", "id + + City");',
     ["error : ERROR: loadd: the formula 'id + + City' has an empty term."], ENDED),
    ("no_column_left", SET + 'x = loadd("set", ". - id - City");',
     ["error : ERROR: loadd: the formula '. - id - City' leaves no column."], ENDED),
    ("date_format_quotes", SET + 'x = loadd("set", "date($City, %Y)");',
     ["error : ERROR: loadd: the date format in 'date($City, %Y)' must stand in single quotes."], ENDED),
    ("dataopen_mode", SET + 'x = dataopen("set", "write");',
     ["error : ERROR: dataopen: mode 'write' is not read, append or update."], ENDED),
    ("getnamesa_absent", 'x = getnamesa("absent");',
     ["error : ERROR: getnamesa: cannot open the data set absent."], ENDED),
    # A text file under a data set's name is no data set: refused with the
    # way to read it, not taken for the oldest form and its header file
    # asked for.
    ("not_a_data_set", 'x = loadd("notes.dat");',
     ["error : ERROR: loadd: notes.dat is no data set (no data set header, and no header file notes.dht "
      'beside it); a delimited text of this name is read with csvReadM("notes.dat"), or with loadd under a '
      "name ending in .csv or .txt."], ENDED),
    ("control_not_structure", 'x = loadd("people.dta", "", 5);',
     ["error G0181 : Illegal assignment - type mismatch"], ENGINE_FAILED),
    # The transformations and the translator's helpers.
    ("lag_periods", "x = lag(1|2, 1.5);", ["error : ERROR: lag: the periods must be an integer scalar."], ENDED),
    ("lag_text", 'x = lag("a");', ["error : ERROR: lag: the argument must be a matrix or a dataframe."], ENDED),
    ("movingave_window", "x = movingave(1|2, 0);",
     ["error : ERROR: movingave: the window must be an integer of 1 or more."], ENDED),
    ("impute_method", 'x = impute(1|miss(0,0), "avg");',
     ["error : ERROR: impute: unknown method 'avg' (mean, median, mode, ffill or bfill)."], ENDED),
    ("impute_mean_of_category", 'x = impute(lag(asdf("a" $| "b", "c"), 1), "mean");',
     ["error : ERROR: impute: method 'mean' needs a numeric column, column 1 is not."], ENDED),
    ("starts_with_number", 'x = startsWith(5, "a");',
     ["error : ERROR: startsWith: the argument must be a string, a string array or a dataframe."], ENDED),
    ("ends_with_number", 'x = endsWith("abc", 5);',
     ["error : ERROR: endsWith: the text to look for must be a string."], ENDED),
    ("date_part_of_text", 'x = dtYear("2024");',
     ["error : ERROR: dtYear: the argument must be a date column or numbers."], ENDED),
    ("insert_position", 'x = insertcols(asdf(1|2, "a"), 2, 3|4);',
     ["error : ERROR: insertcols: the position must be an integer from 0 to the columns of x."], ENDED),
    ("insert_rows", 'x = insertcols(asdf(1|2, "a"), "a", 3);',
     ["error : ERROR: insertcols: the added columns must have as many rows as x."], ENDED),
    ("insert_unknown_column", 'x = insertcols(asdf(1|2, "a"), "b", 3|4);',
     ["error : indexing error: column 'b' not found.", "error G0472 : Invalid name"], ENGINE_FAILED),
    ("code_values", "x = code(1|0, 5);",
     ["error : ERROR: code: v must have one row more than e has columns."], ENDED),
    ("getpath_number", "x = getpath(5);", ["error : ERROR: getpath: the data set name must be a string."], ENDED),
]


def make_excel95(source, name):
    """An Excel 95 book from an Excel 97 one: its records' stream renamed
    "Book" and their first record (BOF) of version 0x0500, as Excel 5.0 and
    95 write them."""
    with open(source, "rb") as f:
        b = bytearray(f.read())
    entry = b.index("Workbook".encode("utf-16-le") + b"\0\0")
    assert b[entry + 64:entry + 66] == b"\x12\x00"  # the name's bytes
    b[entry:entry + 18] = "Book".encode("utf-16-le") + b"\0" * 10
    b[entry + 64:entry + 66] = b"\x0a\x00"
    bof = b.index(bytes.fromhex("0908100000060500"))
    b[bof + 4:bof + 6] = b"\x00\x05"
    with open(name, "wb") as f:
        f.write(b)


def make_hdf5():
    """types.h5 with a compound data set; chunk.h5 with 20 x 3 integers in
    checksummed chunks whose second chunk's stored size in the chunk index
    says 2 bytes."""
    import struct

    import h5py
    import numpy as np
    with h5py.File("types.h5", "w") as f:
        f.create_dataset("pairs", data=np.zeros(3, dtype=[("a", "f8"), ("b", "i4")]))
    with h5py.File("chunk.h5", "w") as f:
        d = f.create_dataset("d", data=np.arange(60, dtype="<i4").reshape(20, 3), chunks=(5, 3), fletcher32=True)
        info = d.id.get_chunk_info(1)
    key = struct.pack("<II", info.size, info.filter_mask) + struct.pack("<QQQ", 5, 0, 0)
    with open("chunk.h5", "rb") as f:
        b = bytearray(f.read())
    assert b.count(key) == 1
    b[b.index(key)] = 2
    with open("chunk.h5", "wb") as f:
        f.write(b)


def main():
    torvik = os.path.abspath(sys.argv[1])
    scratch = os.path.join(os.path.abspath(sys.argv[2]), "library", "refusals")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    os.chdir(scratch)
    shutil.copy(os.path.join(STATFILES, "people.dta"), "people.dta")
    shutil.copy(os.path.join(HERE, "..", "..", "spreadsheets", "books.xls"), "books.xls")
    for name in ("value_last_row.xlsx", "value_last_col.xlsx"):
        shutil.copy(os.path.join(HERE, "..", "..", "spreadsheets", "faults", name), name)
    shutil.copy(os.path.join(STATFILES, "people_pspp.por"), "people_pspp.por")
    shutil.copy(os.path.join(HERE, "..", "..", "spreadsheets", "books.xlsx"), "package.xls")
    shutil.copy(os.path.join(HERE, "..", "..", "spreadsheets", "books.xls"), "older.xlsx")
    make_excel95("books.xls", "old95.xls")
    make_hdf5()
    for name in ("notes.ov", "notes.csv", "notes.dat", "book.xlsx", "notes.xls"):
        with open(name, "w") as f:
            f.write("a,b\n1,2\n")
    with open("quote.csv", "w") as f:
        f.write('a,b\n1,"2\n')
    failures = 0
    for name, program, want_err, want_out in CASES:
        prog = os.path.join(scratch, name + ".ov")
        with open(prog, "w") as f:
            f.write(program + "\n")
        r = subprocess.run([torvik, "-nb", "-b", prog], capture_output=True, text=True, errors="replace",
                           stdin=subprocess.DEVNULL, timeout=60)
        got = [line.replace(scratch + "/", "") for line in r.stderr.splitlines() if line.startswith("error")]
        if got != want_err or r.stdout != want_out:
            failures += 1
            print(f"{name}:\n  stderr  {got!r}\n  wanted  {want_err!r}\n  stdout  {r.stdout!r}\n"
                  f"  wanted  {want_out!r}")
    print(f"{len(CASES) - failures} of {len(CASES)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
