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
     ["error : ERROR: loadd: book.xlsx: the file is no workbook or is damaged."], ENDED),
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
    # A text file under a data set's name is refused by the data set reader.
    ("not_a_data_set", 'x = loadd("notes.dat");', ["error G0014 : File not found 'notes.dht'"], ENGINE_FAILED),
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
    for name in ("notes.ov", "notes.csv", "notes.dat", "book.xlsx"):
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
