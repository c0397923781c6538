#!/usr/bin/env python3
"""Every text file that a user may have saved with a UTF-8 byte-order mark,
read by each of its roads.

    byte_order_mark_sweep.py TORVIK WORKDIR

An editor may begin a text with the mark EF BB BF. For each kind of text
file that the engine reads (the program named on the command line, an
#include'd file, a file run by `run`, a library source file and the library
index that lists it, the configuration file orvik.cfg, the number files of
asciiload and of the load statement, a CSV file read by loadd), the sweep writes the same files twice,
once without and once with the mark on the file under test, runs torvik
on each and fails when the two runs print anything different or when the
run without the mark does not print what the case expects.
"""
import os
import shutil
import subprocess
import sys

BOM = b"\xef\xbb\xbf"

# The first line is one whose loss shows in the configuration case.
CONFIG = ("declare_warn = on\nORVIKDIR = {engine}\nsrc_path = {dir}\nerr_path = /tmp\n"
          "tmp_path = /tmp\nlib_path = $(ORVIKDIR)/lib\nextra_lib_path = {dir}/lib\n"
          "autoload = on\nautodelete = on\n")

# Each case: the files to write (name -> text), the one that gets the mark,
# the program to run and a text its output must hold.
CASES = [
    ("program", {"main.ov": 'print "main ran";\n'}, "main.ov", "main.ov", "main ran"),
    ("include", {"inc.src": "x = 41;\n", "main.ov": "#include inc.src;\nprint x + 1;\n"},
     "inc.src", "main.ov", "42.000000"),
    ("run", {"other.ov": 'print "other ran";\n', "main.ov": "run other.ov;\n"},
     "other.ov", "main.ov", "other ran"),
    ("library source", {"lib/src/twice.src": "proc (1) = twice(x); retp(2 * x); endp;\n",
                        "lib/twice.lco": "lib/src/twice.src\n    twice : proc : 1\n",
                        "main.ov": "library twice;\nprint twice(21);\n"},
     "lib/src/twice.src", "main.ov", "42.000000"),
    ("library index", {"lib/src/twice.src": "proc (1) = twice(x); retp(2 * x); endp;\n",
                       "lib/twice.lco": "lib/src/twice.src\n    twice : proc : 1\n",
                       "main.ov": "library twice;\nprint twice(21);\n"},
     "lib/twice.lco", "main.ov", "42.000000"),
    ("configuration", {"cfg/orvik.cfg": None,
                       "main.ov": "declare matrix x = 1;\ndeclare matrix x ?= 2;\nprint x;\n"},
     "cfg/orvik.cfg", "main.ov", "Not reinitializing"),
    ("asciiload", {"n.txt": "1 2 3\n", "main.ov": 'print sumc(asciiload("n.txt"));\n'},
     "n.txt", "main.ov", "6.0000000"),
    ("asciiload complex", {"n.txt": "(1,2) 3\n",
                           "main.ov": 'print real(sumc(asciiload("n.txt")));\n'},
     "n.txt", "main.ov", "4.0000000"),
    ("load column", {"n.txt": "1,2,3\n", "main.ov": "load v[] = n.txt;\nprint sumc(v);\n"},
     "n.txt", "main.ov", "6.0000000"),
    ("load shape", {"n.txt": "1 2\n3 4\n", "main.ov": "load m[2,2] = n.txt;\nprint m[1,1];\n"},
     "n.txt", "main.ov", "1.0000000"),
    ("loadd", {"t.csv": "name,val\na,1\nb,2\n",
               "main.ov": 'x = loadd("t.csv");\nprint getcolnames(x)\';\nprint sumc(x[.,2]);\n'},
     "t.csv", "main.ov", "name"),
]


def write(base, engine, files, marked, bom):
    shutil.rmtree(base, ignore_errors=True)
    for name, text in files.items():
        path = os.path.join(base, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if text is None:
            text = CONFIG.format(dir=base, engine=engine)
        data = text.encode()
        if bom and name == marked:
            data = BOM + data
        with open(path, "wb") as f:
            f.write(data)
    cfg = os.path.join(base, "cfg", "orvik.cfg")
    if not os.path.exists(cfg):
        os.makedirs(os.path.dirname(cfg), exist_ok=True)
        with open(cfg, "w") as f:
            f.write(CONFIG.format(dir=base, engine=engine))


def run(torvik, base, program):
    env = dict(os.environ, ORVIK26_CFG=os.path.join(base, "cfg"), HOME=base)
    args = [torvik, "-nb", "-b", program]
    p = subprocess.run(args, cwd=base, env=env, capture_output=True, text=True,
                       errors="replace", timeout=60)
    # The run's header names the process and the time.
    lines = [line for line in (p.stdout + p.stderr).splitlines()
             if "pid=" not in line and not line.startswith("Job:")]
    return p.returncode, "\n".join(lines)


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    torvik, workdir = sys.argv[1], sys.argv[2]
    os.makedirs(workdir, exist_ok=True)
    failures = 0
    for what, files, marked, program, expect in CASES:
        plain_dir = os.path.join(workdir, "plain")
        marked_dir = os.path.join(workdir, "marked")
        engine = os.path.dirname(os.path.abspath(torvik))
        write(plain_dir, engine, files, marked, False)
        write(marked_dir, engine, files, marked, True)
        plain = run(torvik, plain_dir, program)
        with_mark = run(torvik, marked_dir, program)
        # Paths differ between the two folders only by their names.
        same = plain[0] == with_mark[0] and plain[1].replace(plain_dir, "D") == \
            with_mark[1].replace(marked_dir, "D")
        if expect not in plain[1] or not same:
            failures += 1
            print("FAIL %s (mark on %s)\n--- without the mark (rc %d)\n%s\n--- with it (rc %d)\n%s"
                  % (what, marked, plain[0], plain[1], with_mark[0], with_mark[1]))
    print("%d cases, %d failed" % (len(CASES), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
