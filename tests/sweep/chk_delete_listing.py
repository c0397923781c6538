#!/usr/bin/env python3
"""The listing line that `delete` prints for every kind of global.

    chk_delete_listing.py TORVIK WORKDIR

A typed `delete` lists each symbol it considers: the name in 32 columns and
a blank, a 13-character size field, a 12-character kind field and an
11-character reference field. The size is "%5.0f char   " with the text's
length for a string (the terminating NUL not counted), " %4u,%-4u   " with
1 and 1 for a scalar (the empty matrix among them), " %4d=%-4d   " with
returns and arguments for code, " %4.0f,%-4.0f   " with rows and columns
otherwise, and "uninitialized" for a value that holds nothing yet. One
workspace is filled with a table of globals, `delete -n` is typed after it,
and every line must be the one built here from those formats; `show` must
then find no global left. Both code forms run the same table.
"""
import os
import subprocess
import sys

sys.dont_write_bytecode = True

# (name, statement that makes it, size field, kind field, reference field)
BLANK_REFS = " " * 11


def rc(rows, cols):
    return " %4.0f,%-4.0f   " % (rows, cols)


CASES = [
    ("a_mat", "a_mat = ones(2, 3);", rc(2, 3), " MATRIX     ", BLANK_REFS),
    ("b_scalar", "b_scalar = 4;", " %4u,%-4u   " % (1, 1), " MATRIX     ", BLANK_REFS),
    ("c_empty", "c_empty = {};", " %4u,%-4u   " % (1, 1), " MATRIX     ", BLANK_REFS),
    ("d_text0", 'd_text0 = "";', "%5.0f char   " % 0, " STRING     ", BLANK_REFS),
    ("e_text1", 'e_text1 = "x";', "%5.0f char   " % 1, " STRING     ", BLANK_REFS),
    ("f_text5", 'f_text5 = "hello";', "%5.0f char   " % 5, " STRING     ", BLANK_REFS),
    ("g_text40", "g_text40 = chrs(ones(40, 1) * 97);", "%5.0f char   " % 40, " STRING     ",
     BLANK_REFS),
    ("h_strarr", 'string h_strarr = { "a" "bb", "c" "d", "e" "f" };', rc(3, 2), " STR ARRAY  ",
     BLANK_REFS),
    ("i_proc", "proc (2) = i_proc(a, b, c); retp(a, b); endp;", " %4d=%-4d   " % (2, 3),
     " PROCEDURE  ", "local refs "),
    ("j_fn", "fn j_fn(x) = x + 1;", " %4d=%-4d   " % (1, 1), " FUNCTION   ", "local refs "),
    ("k_kw", "keyword k_kw(s); print s; endp;", " %4d=%-4d   " % (0, 1), " KEYWORD    ",
     "local refs "),
    ("l_sparse", "sparse matrix l_sparse; l_sparse = densetosp(eye(3), 0);", rc(3, 3),
     "%4d        " % 38, BLANK_REFS),
]


def listing(name, size, kind, refs):
    return ("%-32.32s " % name) + size + kind + refs


def run(torvik, workdir, decoded):
    os.makedirs(workdir, exist_ok=True)
    setup = os.path.join(workdir, "globals.ov")
    with open(setup, "w") as f:
        for case in CASES:
            f.write(case[1] + "\n")
    env = dict(os.environ, ORVIK_DECODED=decoded)
    typed = "run globals.ov\ndelete -n\nshow\nquit\n"
    p = subprocess.run([torvik, "-nb"], input=typed, capture_output=True, text=True,
                       cwd=workdir, env=env, timeout=60)
    lines = p.stdout.split("\n")
    names = {c[0] for c in CASES}
    got = [line for line in lines if len(line) > 33 and line[:32].strip() in names]
    want = [listing(c[0], c[2], c[3], c[4]) for c in sorted(CASES)]
    failures = []
    for w in want:
        name = w[:32].strip()
        seen = [g for g in got if g[:32].strip() == name]
        if seen != [w]:
            failures.append("%s: expected %r, got %r" % (name, w, seen))
    if p.stdout.count("  Deleted...") != len(CASES):
        failures.append("expected %d deletions, output:\n%s" % (len(CASES), p.stdout))
    if "0 global symbols" not in p.stdout:
        failures.append("globals left after delete -n:\n" + p.stdout)
    return failures


def main():
    torvik, workdir = sys.argv[1], sys.argv[2]
    failures = []
    for decoded in ("1", "0"):
        for f in run(torvik, os.path.join(workdir, "decoded" + decoded), decoded):
            failures.append("ORVIK_DECODED=%s %s" % (decoded, f))
    for f in failures:
        print(f)
    print("%d cases, %d failures" % (2 * len(CASES), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
