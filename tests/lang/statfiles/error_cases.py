"""The refusals of the statistics-file intrinsics, one small Orvik program
per case (run by tests/lang/error_cases.py), over copies of this folder's
fixtures: argument errors, the library's messages (posted as they stand,
percent signs included) with error 117, and a full handle table.
Refusals of files name the file and say why."""
import os
import shutil

# (name, program, expected messages and error line, expected standard output)
CASES = [
    ("open_args", 'h = __rsopen("people.dta", "");', ["error G0105 : Bad expression or missing arguments"], ""),
    ("open_name", 'h = __rsopen(1, "", "");', ["error G0644 : Input 1 of wrong type "], ""),
    ("open_second", 'h = __rsopen("people.dta", 2, "");', ["error G0643 : Input 2 of wrong type "], ""),
    ("open_encoding", 'h = __rsopen("people.dta", "", 3);', ["error G0642 : Input 3 of wrong type "], ""),
    # Files the library refuses: the layer's message naming the file and
    # the reason, then 117; the library's own notes never show (for PSPP's
    # portable file, which it cannot read, they quoted bytes past its
    # buffer).
    ("open_unreadable", 'h = __rsopen("wrong.sav", "", "");',
     ["error : 'wrong.sav' cannot be read: it is no SPSS data file, or it is damaged or uses features that "
      "are not read", "error G0117 : Invalid argument"], ""),
    ("open_other_version", 'x = __rsreadm("wrong.dta", "", 1|0, {});',
     ["error : 'wrong.dta' cannot be read: it is no Stata file, or of a version of the format that is not read",
      "error G0117 : Invalid argument"], ""),
    ("open_missing_file", 'h = __rsopen("absent.sav", "", "");',
     ["error : 'absent.sav' cannot be read: it cannot be opened: No such file or directory",
      "error G0117 : Invalid argument"], ""),
    ("open_portable_file", 'x = __rsheaders("people_pspp.por", "");',
     ["error : 'people_pspp.por' cannot be read: it is no SPSS portable file, or it is damaged or uses "
      "features that are not read", "error G0117 : Invalid argument"], ""),
    ("open_97", 'i = 0; do while i < 97; h = __rsopen("people.dta", "", ""); i = i + 1; endo;\n'
     'print h;\nh = __rsopen("people.dta", "", "");', ["error G0072 : Too many files open"],
     "       100.00000 \n"),
    ("headers_args", 'x = __rsheaders("people.dta");', ["error G0105 : Bad expression or missing arguments"], ""),
    ("headers_name", 'x = __rsheaders(1, "");', ["error G0644 : Input 1 of wrong type "], ""),
    ("headers_encoding", 'x = __rsheaders("people.dta", 1);', ["error G0643 : Input 2 of wrong type "], ""),
    ("headers_percent", 'x = __rsheaders("100%s%d.txt", "");',
     ["error : '100%s%d.txt' is not a SAS, Stata or SPSS file (.sas7bdat, .xpt, .dta, .sav, .zsav, .por)",
      "error G0117 : Invalid argument"], ""),
    ("read_args", 'x = __rsreadm("people.dta", "", 1|0);', ["error G0159 : Wrong number of parameters"], ""),
    ("read_name", 'x = __rsreadm(1, "", 1|0, {});', ["error G0644 : Input 1 of wrong type "], ""),
    ("read_encoding", 'x = __rsreadsa("people.dta", 1, 1|0, {});', ["error G0643 : Input 2 of wrong type "], ""),
    ("read_range_type", 'x = __rsreadm("people.dta", "", "1", {});', ["error G0642 : Input 3 of wrong type "],
     ""),
    ("read_range_three", 'x = __rsreadm("people.dta", "", 1|2|3, {});',
     ["error : 'rsdata' : row range must be 2x1 vector", "error G0643 : Input 2 of wrong type "], ""),
    ("read_columns_type", 'x = __rsreadm("people.dta", "", 1|0, "a");', ["error G0658 : Input 4 of wrong type "],
     ""),
    ("read_column_outside", 'x = __rsreadsa("people.dta", "", 1|0, 0|5);',
     ["error : column 5 is not a column of the file (0 to 4)", "error G0117 : Invalid argument"], ""),
    ("lookup_args", '{ a, b } = __rslookupf(4);', ["error G0105 : Bad expression or missing arguments"], ""),
    ("lookup_handle", 'h = __rsopen("people.dta", "", "");\n{ a, b } = __rslookupf("h", 3);',
     ["error G0080 : File handle must be an integer"], ""),
    ("lookup_column", 'h = __rsopen("people.dta", "", "");\n{ a, b } = __rslookupf(h, "c");',
     ["error G0071 : Type mismatch"], ""),
    ("lookup_not_stats", '{ a, b } = __rslookupf(4, 3);', ["error G0085 : Invalid file type"], ""),
    ("indices_handle", 'x = __rslookupindicesf("h");', ["error G0080 : File handle must be an integer"], ""),
    ("indices_outside", 'x = __rslookupindicesf(101);', ["error G0085 : Invalid file type"], ""),
    ("eof_stats", 'h = __rsopen("people.dta", "", "");\nx = eof(h);', ["error G0085 : Invalid file type"], ""),
    # A Stata 114 file whose value-label names fill their 33-byte fields,
    # without a NUL (the names were read past the end of the library's
    # block): the names are the 33 bytes, and the labels still apply, as
    # pandas reads them.
    ("label_name_without_nul", 'print loadd("full_label_name.dta");', [],
     "\n              id              grp \n       1.0000000               lo \n"
     "       2.0000000               hi \n       3.0000000               lo \n"),
    # Files cut short inside their value labels (format 118 of pandas, 117
    # and 115 of haven): the library reads the labels up to the cut and
    # takes it for their end; the file is refused, never read with its
    # category columns as plain numbers.
    ("labels_cut_118", 'x = __rsreadsa("cut118.dta", "", 1|0, {});',
     ["error : 'cut118.dta' cannot be read: it is cut short, or reading it failed",
      "error G0117 : Invalid argument"], ""),
    ("labels_cut_117", 'h = __rsopen("cut117.dta", "", "");',
     ["error : 'cut117.dta' cannot be read: it is cut short, or reading it failed",
      "error G0117 : Invalid argument"], ""),
    ("labels_cut_115", 'x = __rsreadm("cut115.dta", "", 1|0, {});',
     ["error : 'cut115.dta' cannot be read: it is cut short, or reading it failed",
      "error G0117 : Invalid argument"], ""),
    # A table that claims more labels than its bytes hold.
    ("labels_damaged", 'x = __rsheaders("damaged115.dta", "");',
     ["error : 'damaged115.dta' cannot be read: it is no Stata file, or it is damaged or uses features "
      "that are not read", "error G0117 : Invalid argument"], ""),
    # The whole files read with their labels (the same as pandas reads).
    ("labels_whole", 'print loadd("whole115.dta");\nprint loadd("whole117.dta");',
     [], "\n              id            group \n       1.0000000              low \n"
     "       2.0000000             high \n" * 2),
    ("writer_stats", 'h = __rsopen("people.dta", "", "");\nx = writer(h, ones(1, 5));',
     ["error G0127 : File not open for write"], ""),
]


def make_fixtures(source_dir):
    for name in ["people.dta", "people.sav", "people_pspp.por"]:
        shutil.copy(os.path.join(source_dir, name), name)
    full_label_name("full_label_name.dta")
    labels_cut()
    # A Stata file under an SPSS name, and the other way round.
    shutil.copy("people.dta", "wrong.sav")
    shutil.copy("people.sav", "wrong.dta")


def full_label_name(name):
    """A Stata 114 file written by pandas (id, and grp with the value labels
    lo and hi), then the name of grp's value labels, in its variable record
    and in the label table, set to 33 letters g: a full field without a
    NUL."""
    import numpy as np
    import pandas as pd
    df = pd.DataFrame({"id": np.array([1, 2, 3], dtype="int32"), "grp": pd.Categorical(["lo", "hi", "lo"])})
    df.to_stata(name, version=114, write_index=False)
    with open(name, "rb") as f:
        b = bytearray(f.read())
    nvar = int.from_bytes(b[4:6], "little")
    # header, type list, names, sort list and formats before the label names
    labels = 109 + nvar + 33 * nvar + 2 * (nvar + 1) + 49 * nvar
    field = b"grp" + b"\0" * 30
    assert b[labels + 33:labels + 66] == field
    b[labels + 33:labels + 66] = b"g" * 33
    table = b.rindex(field)
    assert table > labels + 66
    b[table:table + 33] = b"g" * 33
    with open(name, "wb") as f:
        f.write(b)


def labels_cut():
    """Copies of Stata files cut inside their value labels: people.dta
    (pandas, format 118) and files that haven writes in formats 117 and 115
    (id, and group with the labels low and high), whole, cut, and with its
    table's label count raised."""
    with open("people.dta", "rb") as f:
        b = f.read()
    with open("cut118.dta", "wb") as f:
        f.write(b[:b.rindex(b"</value_labels>") - 10])
    import subprocess
    subprocess.run(["Rscript", "-e", """
library(haven)
df <- data.frame(id = c(1, 2), group = labelled(c(1, 2), c(low = 1, high = 2)))
write_dta(df, "whole115.dta", version = 12)
write_dta(df, "whole117.dta", version = 13)
"""], check=True)
    with open("whole117.dta", "rb") as f:
        b = f.read()
    with open("cut117.dta", "wb") as f:
        f.write(b[:b.rindex(b"</lbl>") - 3])
    with open("whole115.dta", "rb") as f:
        b = bytearray(f.read())
    with open("cut115.dta", "wb") as f:
        f.write(b[:-3])
    # The last table: length, name, padding, then its count of labels.
    table = b.rindex(b"group\0") - 4
    count = table + 4 + 33 + 3
    assert int.from_bytes(b[count:count + 4], "little") == 2
    b[count] = 3
    with open("damaged115.dta", "wb") as f:
        f.write(b)
