#!/usr/bin/env python3
"""A compiled program file written by one torvik and started by another,
fresh one: run as it stands, and used by a program that calls its
procedures and keyword afterwards. The errors of the stored code name the
file it was compiled from and its lines, whichever other files the
starting workspace knows already; the errors of the using program name
that program. A saved workspace (a file without code) started the same way
loads and finishes without a word, with exit code 0 under -x; a compiled
file that is not there fails under -x with 7, as a source file that is not
there. Both forms of the code (ORVIK_DECODED=0 as well).

Usage: used_code_positions.py TORVIK WORKDIR
"""

import os
import shutil
import subprocess
import sys

SOURCE = """\
proc (1) = twice(x);
    retp(x * 2);
endp;

keyword say(s);
    print s;
endp;

proc (0) = bad(a, b);
    print a * b;
endp;

base = 21;
print twice(base);
"""

USER = """\
use {compiled};
say hello there;
print twice(5);
call bad(ones(2, 2), ones(3, 3));
"""

USER_OWN_ERROR = """\
use {compiled};
print twice(1);
print ones(2, 2) * ones(3, 3);
"""

SAVER = """\
m = {{ 1 2, 3 4 }};
saveall saved;
"""

USE_SAVED = """\
use {saved};
print m;
"""

FAILED = "Program execute failed\n"
MISMATCH = "error G0036 : Matrix dimensions are incompatible"

# (program, exit code under -x, standard output, error lines); a run that
# fails exits with 15.
CASES = [
    ("stored.ocg", 0, "       42.000000 \n", []),
    ("saved.ocg", 0, "", []),
    ("missing.ocg", 7, "", ["File not found: missing.ocg"]),
    ("use_saved.ov", 0, "\n       1.0000000        2.0000000 \n       3.0000000        4.0000000 \n",
     []),
    ("user.ov", 15,
     "       42.000000 \nhello there\n       10.000000 \n" + FAILED,
     [MISMATCH, "\tstored.ov, line 10", "Currently active call:", "\tstored.ov, Line 10 in bad",
      "Traceback:", "\tuser.ov, Line 4 in  <main>"]),
    ("own_error.ov", 15, "       42.000000 \n       2.0000000 \n" + FAILED,
     [MISMATCH, "\town_error.ov, line 3"]),
]


def error_lines(stderr, folder):
    keep = []
    for line in stderr.splitlines():
        if not line or line.startswith("Job: ") or ", pid=" in line:
            continue
        keep.append(line.replace(folder + "/", ""))
    return keep


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    torvik, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    compiled = os.path.join(work, "stored.ocg")
    with open(os.path.join(work, "stored.ov"), "w") as f:
        f.write(SOURCE)
    saved = os.path.join(work, "saved.ocg")
    for name, text in (("user.ov", USER), ("own_error.ov", USER_OWN_ERROR), ("saver.ov", SAVER),
                       ("use_saved.ov", USE_SAVED)):
        with open(os.path.join(work, name), "w") as f:
            f.write(text.format(compiled=compiled, saved=saved))
    p = subprocess.run([torvik, "-nb", "-b", "-e", 'compile "stored.ov", "stored";'], cwd=work,
                       capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=120)
    s = subprocess.run([torvik, "-nb", "-b", "saver.ov"], cwd=work, capture_output=True,
                       text=True, stdin=subprocess.DEVNULL, timeout=120)
    if not os.path.exists(compiled) or not os.path.exists(saved):
        print("stored.ocg or saved.ocg was not written:", p.stdout, p.stderr, s.stdout, s.stderr)
        return 1
    failed = 0
    for decoded in ("1", "0"):
        env = dict(os.environ, ORVIK_DECODED=decoded)
        for prog, want_rc, want_out, want_err in CASES:
            r = subprocess.run([torvik, "-nb", "-x", "-b", prog], cwd=work, env=env,
                               capture_output=True, text=True, stdin=subprocess.DEVNULL,
                               timeout=120)
            got_err = error_lines(r.stderr, work)
            if r.returncode != want_rc or r.stdout != want_out or got_err != want_err:
                failed += 1
                print("FAIL %s (ORVIK_DECODED=%s): exit %d\n--- output\n%s--- errors\n%s\n"
                      "--- expected output\n%s--- expected errors\n%s\n"
                      % (prog, decoded, r.returncode, r.stdout, "\n".join(got_err), want_out,
                         "\n".join(want_err)))
    if not failed:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
