"""The JSON reader's refusals of texts that are no JSON, one small Orvik
program per case (run by tests/lang/error_cases.py): a number where an
object's key belongs, of any size (a number beyond the range of doubles
included: it reads as an infinity only where a value belongs). The
reader's column is that of the number's last byte, as for a small number."""

# (name, program, expected messages and error line, expected standard output)
CASES = []
for name, text, column in [
    ("number_key_huge", "{9999E9999:1}", 10),
    ("number_key_huge_negative", "{-1e999: 1}", 7),
    ("number_key_huge_inner", '[1, {\\"a\\": 1e400, 2e999: 3}]', 22),
    ("number_key_huge_integer", "{1" + "0" * 400 + ": 2}", 402),
    ("number_key_small", "{12: 1}", 3),
]:
    CASES.append((name, f'x = __jsonparse("{text}");',
                  ["error G0738 : JSON parse error : __jsonparse : 1st input : "
                   "[json.exception.parse_error.101] parse error at line 1, column "
                   f"{column}: syntax error while parsing object key - unexpected number literal; "
                   "expected string literal"], ""))

# The reader's message quotes the text's own bytes where a number beyond the
# range of doubles stands, as it quotes a small number.
for name, text, column, last in [
    ("junk_after_huge", "[1e400, 1e400 x]", 15, "1e400 x"),
    ("junk_after_small", "[1, 2 x]", 7, "2 x"),
    ("junk_after_huge_negative", "[-1e999 x]", 9, "-1e999 x"),
]:
    CASES.append((name, f'x = __jsonparse("{text}");',
                  ["error G0738 : JSON parse error : __jsonparse : 1st input : "
                   "[json.exception.parse_error.101] parse error at line 1, column "
                   f"{column}: syntax error while parsing array - invalid literal; last read: "
                   f"'{last}'; expected ']'"], ""))


def make_fixtures(source_dir):
    pass
