"""The order of the checks of the bounded symmetric eigen wrappers (run by
tests/lang/error_cases.py): the bounds first, then the index range against
the rows of x, then the shape (600) before the kind (610), so that a string
array that is not square is "not square" whatever it holds."""

SQUARE = ["error G0600 : Incorrect Input: Input 1 must be square"]
DENSE = ["error G0610 : Incorrect Input: Input 1 must be a dense matrix"]
RANGE = ["error G0602 : Incorrect Input: 1 <= il < iu and iu <= rows of x"]

# (name, program, expected messages and error line, expected standard output)
CASES = []
for f in ["lapeighb", "lapeighvb", "lapeighi", "lapeighvi"]:
    one = f.endswith("b") and "0, 1" or "1, 1"
    two = "{ l, v } = " if "v" in f[6:] else "l = "
    CASES += [
        (f + "_string_column", f'{two}{f}("a" $| "b", {one}, 0);', SQUARE, ""),
        (f + "_row", f'{two}{f}({{ 1 2 3 }}, {one}, 0);', SQUARE, ""),
        (f + "_string_square", f'{two}{f}(("a" $~ "b") $| ("c" $~ "d"), {one}, 0);', DENSE, ""),
    ]
CASES.append(("lapeighi_range_before_shape", 'l = lapeighi("a" $| "b", 1, 3, 0);', RANGE, ""))

# The empty matrix is refused as empty, not decomposed as its placeholder
# element (which gave ordinary 1 x 1 results).
EMPTY = ["error G0436 : Matrix is empty"]
CASES += [
    ("lapsvdcusv_empty", 'x = {}; { u, s, v } = lapsvdcusv(x);', EMPTY, ""),
    ("qz_empty", 'x = {}; { a, b, q, z } = qz(x, x);', EMPTY, ""),
    ("qz_empty_second", 'x = {}; { a, b, q, z } = qz(eye(1), x);', EMPTY, ""),
    ("lapgschur_empty", 'x = {}; { a, b, q, z } = lapgschur(x, x);', EMPTY, ""),
    ("lapeighi_empty", 'x = {}; l = lapeighi(x, 1, 1, 0);', EMPTY, ""),
    ("lapgeigh_empty", 'x = {}; l = lapgeigh(eye(1), x);', EMPTY, ""),
    ("lapgeigv_empty", 'x = {}; { a, b, l, r } = lapgeigv(x, x);', EMPTY, ""),
]


def make_fixtures(source_dir):
    pass
