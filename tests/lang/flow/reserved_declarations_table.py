#!/usr/bin/env python3
"""Names of intrinsics and statements declared as a procedure's or a
keyword's parameter (plain, with a default, a structure, after another), a
single-line function's parameter or a procedure's local: a procedure's
statements would read the name as the intrinsic or statement, never as the
declared name, so each declaration is refused where it stands with error
G0276 naming it, and the program does not run. Names that merely begin or
end like one are declared and used as any other.

Usage: reserved_declarations_table.py TORVIK SCRATCH"""
import os
import shutil
import subprocess
import sys

# Intrinsics of several kinds (a function, a reduction, the constant pi, an
# argless one, the loop-value one, an operator word) and statement keywords.
RESERVED = ["rows", "sin", "sumc", "pi", "date", "vfor", "eval", "and", "print", "local", "new",
            "system", "threadfor"]
# Near misses: declared and used like any name.
ORDINARY = ["rowsx", "xsin", "sumc_", "pi2", "printed", "newer"]

# Each form declares the name N and, for an ordinary name, uses it: the
# program then prints 3. (A reserved name in place of N is not refused at its
# use alone: pi, date and vfor there gave the intrinsic's value, silently.)
FORMS = {
    "proc": "proc (1) = p(N);\n  retp(N + 1);\nendp;\nprint p(2);\n",
    "proc default": "proc (1) = p(N = 2);\n  retp(N + 1);\nendp;\nprint p();\n",
    "proc second": "proc (1) = p(a, N);\n  retp(N + a);\nendp;\nprint p(1, 2);\n",
    "proc struct": "proc (1) = p(struct pt N);\n  retp(N.a + 1);\nendp;\n"
                   "struct pt s; s.a = 2; print p(s);\n",
    "keyword": "keyword k(N);\n  print strlen(N);\nendp;\nk abc;\n",
    "fn": "fn f(N) = N + 1;\nprint f(2);\n",
    "fn second": "fn f(a, N) = N + a;\nprint f(1, 2);\n",
    "local": "proc (1) = p(a);\n  local b, N;\n  N = a + 1;\n  retp(N);\nendp;\nprint p(2);\n",
}
HEAD = "struct pt { matrix a; };\n"


def main():
    torvik, scratch = os.path.abspath(sys.argv[1]), sys.argv[2]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    failures = []
    cases = 0
    for form, text in FORMS.items():
        for name in RESERVED + ORDINARY:
            cases += 1
            path = os.path.join(scratch, f"case{cases}.ov")
            program = HEAD + text.replace("N", name)
            with open(path, "w") as f:
                f.write(program)
            # The line of the declaration: the first that names it.
            line = next(k for k, t in enumerate(program.splitlines(), 1) if name in t)
            p = subprocess.run([torvik, "-nb", "-nj", "-b", path], capture_output=True,
                               text=True, cwd=scratch, timeout=60, stdin=subprocess.DEVNULL)
            out = p.stdout + p.stderr
            if name in RESERVED:
                want = f"error G0276 : Illegal use of reserved word '{name}'\n\t{path}, line {line}"
                ok = want in out and "3.0000000" not in p.stdout
            else:
                ok = p.stdout.strip() == "3.0000000" and "error" not in out
            if not ok or "Internal" in out or p.returncode < 0:
                failures.append(f"{form} with {name}: " + " | ".join(out.strip().splitlines()[:4]))
    for f in failures:
        print(f)
    print(f"{cases} cases, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
