"""Widths too large to build, one small Orvik program per case (run by
tests/lang/error_cases.py): a field width, a padding width or a total of
texts beyond the 2147483647 bytes the string functions build from a width is
error 30 at once, before any memory is asked for, instead of minutes spent
on gigabytes of blanks (or, for ftostrc, a text the C library gave up on)."""

NO_MEMORY = "error G0030 : Insufficient memory"

CASES = [
    (name, "s = " + call + ';\nprint "not reached";', [NO_MEMORY], "")
    for name, call in [
        # Each field fits; the two of one row do not.
        ("sprintf_two_fields", 'sprintf("%2147483647d%2147483647d", 1, 2)'),
        ("sprintf_star_widths", 'sprintf("%*d%*s", 2e9, 1, -2e9, "x")'),
        ("sprintf_text_field", 'sprintf("%2147483647s%c", "ab", 65)'),
        ("sprintf_char_field", 'sprintf("%s%2147483647c", "ab", 65)'),
        ("sprintf_columns", 'sprintf("%1500000000d", 1~2)'),
        ("strtruncpad_width", 'strtruncpad("abc", 1e10)'),
        ("strtruncpad_elements", 'strtruncpad("a" $| "b", 2e9)'),
        ("strtruncpad_column_widths", 'strtruncpad("a" $~ "b", 1 ~ 3e9)'),
        ("ftostrc_width", 'ftostrc(1, "%3000000000f")'),
        ("ftostrc_precision", 'ftostrc(1, "%.3000000000f")'),
        ("ftostrc_elements", 'ftostrc(seqa(1, 1, 3), "%1000000000f")'),
        ("ftostrc_column_formats", 'ftostrc(1~2, "%1500000000.1f" $~ "%-1500000000.1f")'),
    ]
]


def make_fixtures(source_dir):
    pass
