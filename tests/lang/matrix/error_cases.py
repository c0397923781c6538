"""Numbers used as indices or sizes that no index or size can hold (run by
tests/lang/error_cases.py): 2^63 and beyond, infinities, NaNs and missing
values end with the function's range error instead of wrapping into a
position that passes the range check."""

RANGE = ["error G0058 : Index out of range"]
LAG = "error : 'lagTrim' vector must have more rows than largest lag. 3 rows for lag range "

# (name, program, expected messages and error line, expected standard output)
CASES = [
    ("subvec_2_63", 'x = subvec({1 2 3}, 2^63); print x;', RANGE, ""),
    ("subvec_1e308", 'x = subvec({1 2 3}, -1e308); print x;', RANGE, ""),
    ("subvec_infinite", 'x = subvec({1 2 3}, 1/0); print x;', RANGE, ""),
    ("subvec_nan", 'x = subvec({1 2 3}, 0/0); print x;', RANGE, ""),
    ("subvec_missing", 'x = subvec({1 2 3}, miss(0, 0)); print x;', RANGE, ""),
    ("subvec_column", 'c = {2, 2}; c[2] = 2^64; x = subvec({1 2, 3 4}, c); print x;', RANGE, ""),
    ("lagtrim_huge_negative", 'x = lagtrim({1, 2, 3}, -1e308);',
     [LAG + "-9223372036854775808:-9223372036854775808", "error G0176 : Argument out of range"],
     ""),
    ("lagtrim_2_63", 'x = lagtrim({1, 2, 3}, 2^63);',
     [LAG + "-9223372036854775808:-9223372036854775808", "error G0176 : Argument out of range"],
     ""),
    ("speye_huge", 'x = speye(1e308);', ["error G0176 : Argument out of range"], ""),
    ("spzeros_huge", 'x = spzeros(2, 2^64);', ["error G0176 : Argument out of range"], ""),
    ("speye_nan", 'x = speye(0/0);', ["error G0104 : Argument must be positive"], ""),
]


def make_fixtures(source_dir):
    pass
