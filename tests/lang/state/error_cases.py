"""Argument counts that include an assignment's target (run by
tests/lang/error_cases.py): with too few arguments the target slot stands
where the first argument belongs, and the call must end with the same error
105 as the print form, never by reading the target as a value."""

BAD = ["error G0105 : Bad expression or missing arguments"]
IN_P = BAD + ["Currently active call: p", "Traceback:"]

# (name, program, expected messages and error line, expected standard output)
CASES = [
    ("tempname_assigned", 'x = tempname(1, 2); print "not here";', BAD, ""),
    ("tempname_printed", 'print tempname(1, 2);', BAD, ""),
    ("tempname_one", 'x = tempname("");', BAD, ""),
    ("tempname_local", 'proc p(); local x; x = tempname(1, 2); retp(x); endp; y = p();', IN_P, ""),
    ("commandeerm_assigned", 'x = commandeerm(1, 2);', BAD, ""),
    ("commandeersa_assigned", 'x = commandeersa(1, 2);', BAD, ""),
    ("commandeerm_local", 'proc p(); local x; x = commandeerm(1, 2); retp(x); endp; y = p();',
     IN_P, ""),
    # Dimensions that are no count: 36, as for a negative one.
    ("commandeerm_nan_rows", 'x = commandeerm(0/0, 1, {1 2});',
     ["error G0036 : Matrix dimensions are incompatible"], ""),
    ("commandeerm_huge_rows", 'x = commandeerm(1e300, 1, {1 2});',
     ["error G0036 : Matrix dimensions are incompatible"], ""),
    # A shape without elements: 36 as for commandeersa, never a matrix with
    # a zero dimension that reads back as "not initialized".
    ("commandeerm_zero_rows", 'x = commandeerm(0, 3, {1 2 3}); print rows(x);',
     ["error G0036 : Matrix dimensions are incompatible"], ""),
    ("commandeerm_zero_cols", 'proc p(m); local x; x = commandeerm(2, 0, m); retp(x); endp;'
     ' y = p({1, 2});', ["error G0036 : Matrix dimensions are incompatible",
                         "Currently active call: p", "Traceback:"], ""),
]


def make_fixtures(source_dir):
    pass
