"""The refusals of exec and execbg, one small Orvik program per case (run by
tests/lang/error_cases.py): argument texts that do not split into words, an
empty program name, wrong operand types and over-long texts. Each stops the
run after its message; nothing is started and nothing after it is printed.
And getf of a name past 1023 characters (a file that exists under it): error
G0553, never an empty text."""
import os

# A file whose relative name is 1213 characters long.
DEEP = "g/" + "/".join(["d" * 200] * 6)
DEEP_FILE = DEEP + "/f.txt"

LONG = 'a = "aaaaaaaaaa"; s = ""; i = 0; do while i < 102; s = s $+ a; i = i + 1; endo;\n'

# (name, program, expected messages and error line, expected standard output)
CASES = [
    ("unmatched_open", 'r = exec("/bin/echo", "a (b (c)"); print "not here";',
     ["error : Unmatched `('."], "Program execute failed\n"),
    ("unmatched_quote", 'r = execbg("/bin/echo", "a \\"b\\\\\\""); print "not here";',
     ["error : Unmatched `\"'."], "Program execute failed\n"),
    ("unmatched_close", 'r = exec("/bin/echo", "a ) b"); print "not here";',
     ["error : Unmatched `)'."], "Program execute failed\n"),
    ("text_after_quote", 'r = exec("/bin/echo", "\\"a\\"b c"); print "not here";',
     ["error : Syntax error: b c."], "Program execute failed\n"),
    ("text_after_group", 'r = exec("/bin/echo", "(a)(b)"); print "not here";',
     ["error : Syntax error: (b)."], "Program execute failed\n"),
    ("no_program", 'print 1; r = exec("", "x"); print "not here";',
     ["error : No executable specified."], "       1.0000000 \nProgram execute failed\n"),
    ("program_type", 'r = exec(1, "x");',
     ["error G0165 : Type mismatch or missing arguments"], ""),
    ("arguments_type", 'r = execbg("/bin/echo", "a" $~ "b");',
     ["error G0165 : Type mismatch or missing arguments"], ""),
    ("arguments_1021", LONG + 'r = exec("/bin/echo", s $+ "a");',
     ["error G0059 : EXEC command string too long"], ""),
    ("program_1021", LONG + 'r = exec(s $+ "a", "");',
     ["error G0059 : EXEC command string too long"], ""),
    ("getf_long_name", f's = getf("{DEEP_FILE}", 0); print strlen(s);',
     [f"error G0553 : Path too long '{DEEP_FILE}'"], ""),
    # The other file intrinsics refuse the name as the system would (36 is
    # ENAMETOOLONG) or find nothing under it; none touches the file.
    ("long_name_others",
     f'n = "{DEEP_FILE}"; print deletefile(n); print renamefile(n, "g/f2.txt");'
     f' print deletefile(n $| "g/none"); print files(n, 0); print strlen(changedir("{DEEP}"));'
     f' s = getf(n, 0);',
     [f"error G0553 : Path too long '{DEEP_FILE}'"],
     "       36.000000 \n       36.000000 \n\n       36.000000 \n       2.0000000 \n"
     "       0.0000000 \n       0.0000000 \n"),
    ("getf_long_name_binary", f's = "{DEEP_FILE}"; s = getf(s, 1); print strlen(s);',
     [f"error G0553 : Path too long '{DEEP_FILE}'"], ""),
]


def make_fixtures(source_dir):
    os.makedirs(DEEP)
    with open(DEEP_FILE, "w") as f:
        f.write("some text\n")
