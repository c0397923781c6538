"""Element stores into the empty matrix, one small Orvik program per case (run
by tests/lang/error_cases.py). The empty matrix has no element to write: every
indexed store into it, whatever its subscripts and wherever the variable
lives (a global, a procedure's local, a structure member), ends the program
with error 152 instead of dropping the value and going on."""

NOT_INITIALIZED = "error G0152 : Variable not initialized"

CASES = [
    (name, 'x = {};\n' + store + '\nprint "not reached";', [NOT_INITIALIZED], "")
    for name, store in [
        ("empty_element", "x[1] = 2;"),
        ("empty_row_column", "x[1,1] = 2;"),
        ("empty_all_rows", "x[.,1] = 2;"),
        ("empty_all_columns", "x[1,.] = 2;"),
        ("empty_everything", "x[.,.] = 2;"),
        ("empty_block", "x[1:2,1] = ones(2, 1);"),
        ("empty_string_source", 'x[1] = "ab";'),
        ("empty_array_subscripts", "x[1,1,1] = 3;"),
    ]
] + [
    # A variable that held a string array or an N-dimensional array before
    # it was emptied.
    ("emptied_string_array", 'x = "a" $| "b";\nx = {};\nx[1] = "c";\nprint "not reached";',
     [NOT_INITIALIZED], ""),
    ("emptied_array", "x = arrayinit(2|2|2, 0);\nx = {};\nx[1,1,1] = 3;\nprint \"not reached\";",
     [NOT_INITIALIZED], ""),
    ("empty_local", "proc 0 = f;\n    local x;\n    x = {};\n    x[2] = 1;\nendp;\nf;",
     [NOT_INITIALIZED, "Currently active call:", "\tempty_local.ov, Line 4 in f", "Traceback:",
      "\tempty_local.ov, Line 6 in  <main>"], ""),
    ("empty_member", "struct s { matrix m; };\nstruct s a;\na.m = {};\na.m[1] = 2;\n"
     'print "not reached";', [NOT_INITIALIZED], ""),
    ("empty_member_of_element",
     "struct s { matrix m; };\nstruct s a;\na = reshape(a, 2, 1);\na[2].m = {};\n"
     'a[2].m[1,1] = 2;\nprint "not reached";', [NOT_INITIALIZED], ""),
    # The value is still there to print when the store is refused.
    ("empty_after_print", 'x = {};\nprint rows(x) cols(x);\nx[1] = 2;', [NOT_INITIALIZED],
     "       0.0000000        0.0000000 \n"),
] + [
    # A matrix or an array stored into a 2x3x4 array: the source's dimensions
    # must be the target's last ones, every leading subscript one position.
    (name, "a = arrayinit(2|3|4, 0);\n" + store + "\nprint \"not reached\";",
     ["error G%04d : %s" % (number, text)], "")
    for name, store, number, text in [
        ("array_plane_transposed", "a[1,0,0] = ones(4, 3);", 149,
         "Matrix dimensions are incompatible"),
        ("array_whole_larger", "a[0,0,0] = arrayinit(2|3|5, 1);", 149,
         "Matrix dimensions are incompatible"),
        ("array_leading_all", "a[0,1,0] = ones(2, 4);", 149, "Matrix dimensions are incompatible"),
        ("array_column_along_last", "a[1,2,0] = ones(4, 1);", 149,
         "Matrix dimensions are incompatible"),
        ("array_last_left_out", "a[1,2] = ones(1, 1);", 53, "Illegal index"),
        ("array_too_many_subscripts", "a[1,1,1,1] = ones(1, 1);", 53, "Illegal index"),
        ("array_one_subscript", "a[1] = ones(3, 4);", 3, "Indexing a matrix as a vector"),
        ("array_source_more_dims", "a[1,1,1] = arrayinit(1|1|1|1, 1);", 517,
         "Too many dimensions in argument"),
        ("array_beyond", "a[3,0,0] = ones(3, 4);", 58, "Index out of range"),
        ("array_string_array_source", 'a[1,1,0] = "a" $| "b";', 71, "Type mismatch"),
    ]
]


# Reads of a procedure's local that was declared and never given a value:
# every subscript form, the ones read on the quick roads (one number, a
# range, a row and a column) included, ends with error 152.
CASES += [
    ("unassigned_local_" + name,
     "proc 0 = f;\n    local q;\n    print " + read + ";\nendp;\nf;\nprint \"not reached\";",
     [NOT_INITIALIZED, "Currently active call:",
      "\tunassigned_local_%s.ov, Line 3 in f" % name, "Traceback:",
      "\tunassigned_local_%s.ov, Line 5 in  <main>" % name], "")
    for name, read in [
        ("all", "q[0]"),
        ("element", "q[2]"),
        ("list", "q[1 2]"),
        ("range", "q[1:2]"),
        ("descending_range", "q[2:1]"),
        ("stepped_range", "q[1:2:3]"),
        ("row_column", "q[1,1]"),
        ("all_rows", "q[.,1]"),
        ("all_columns", "q[1,.]"),
        ("range_column", "q[1:2,1]"),
    ]
]

def make_fixtures(source_dir):
    pass
