"""The order of the checks of lu, crout and croutp (run by
tests/lang/error_cases.py): lu tests the shape before the kind, so that a
string of two characters is "not square" whatever it holds; crout and
croutp refuse what is no dense matrix first, then test a complex value's
imaginary parts before the shape."""

SQUARE = ["error G0150 : Matrix not square"]
DENSE = ["error G0597 : Incorrect Input: Input must be dense matrix"]
COMPLEX = ["error G0043 : Not implemented for complex matrices"]
TYPE = ["error G0165 : Type mismatch or missing arguments"]

# (name, program, expected messages and error line, expected standard output)
CASES = [
    ("lu_string", '{ l, u } = lu("ab");', SQUARE, ""),
    ("lu_string_printed", 'print lu("ab");', SQUARE, ""),
    ("lu_row", '{ l, u } = lu({ 1 2 3 });', SQUARE, ""),
    ("lu_scalar", '{ l, u } = lu(5);', DENSE, ""),
    ("lu_empty_string", '{ l, u } = lu("");', DENSE, ""),
    ("lu_sparse_rows", '{ l, u } = lu(spCreate(2, 3, 1, 1, 1));', SQUARE, ""),
    ("lu_sparse_square", '{ l, u } = lu(spEye(2));', DENSE, ""),
    ("crout_string", 'x = crout("ab");', TYPE, ""),
    ("crout_complex_row", 'x = crout({ 1 2 3 } + 1i);', COMPLEX, ""),
    ("croutp_complex_square", 'x = croutp({ 1 2, 3 4 } + 1i);', COMPLEX, ""),
    ("croutp_row", 'x = croutp({ 1 2 3 });', SQUARE, ""),
    ("crout_sparse_rows", 'x = crout(spCreate(2, 3, 1, 1, 1));', TYPE, ""),
    # The empty matrix is no matrix to factor: L kept the empty flag while
    # U came out as an ordinary missing value.
    ("lu_empty", 'x = {}; { l, u } = lu(x);', ["error G0436 : Matrix is empty"], ""),
]


def make_fixtures(source_dir):
    pass
