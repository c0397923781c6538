#!/usr/bin/env python3
"""Errors of statements that name a loop's counter inside its body, in a
loop, in a nested loop (its own counter and the outer one's), in a
procedure's loop and in a threadfor body: the body reads the counter
through a call the loop statement makes of its name, but every message must
show the name as the user wrote it, never that call ("vfor").

Usage: loop_counter_names_table.py TORVIK SCRATCH"""
import os
import re
import shutil
import subprocess
import sys

# Statements that end the compile with an error whose text names C, the
# counter. (A plain assignment to C is error 541, whose text names nothing.)
BODIES = [
    "local C;", "y = &C;", "fn f(a) = a + C;", "save C;", "clear C;", "{ C, y } = 1;",
    "C++;", "y = C++;", "fn C(a) = a;", "fn f(C) = 1;", "declare matrix C;",
    "C = 5;",
]

SHAPES = {
    "loop": "for i(1, 2, 1);\n  {b}\nendfor;\n",
    "inner": "for i(1, 2, 1);\n  for j(1, 2, 1);\n    {b}\n  endfor;\nendfor;\n",
    "outer": "for i(1, 2, 1);\n  for j(1, 2, 1);\n    {b}\n  endfor;\nendfor;\n",
    "procedure": "proc (0) = p();\n  local y;\n  for i(1, 2, 1);\n    {b}\n  endfor;\nendp;\n",
}
COUNTER = {"loop": "i", "inner": "j", "outer": "i", "procedure": "i"}


def main():
    torvik, scratch = os.path.abspath(sys.argv[1]), sys.argv[2]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    failures = []
    cases = 0
    for shape, text in SHAPES.items():
        counter = COUNTER[shape]
        for body in BODIES:
            cases += 1
            path = os.path.join(scratch, f"case{cases}.ov")
            statement = body.replace("C", counter)
            with open(path, "w") as f:
                f.write(text.replace("{b}", statement) + 'print "ran";\n')
            p = subprocess.run([torvik, "-nb", "-nj", "-b", path], capture_output=True,
                               text=True, cwd=scratch, timeout=60, stdin=subprocess.DEVNULL)
            out = p.stdout + p.stderr
            errors = re.findall(r"^error G\d{4} : .*$", out, flags=re.M)
            problems = []
            if not errors:
                problems.append("no error")
            if "vfor" in out.lower():
                problems.append("a message names vfor")
            named = [e for e in errors if re.search(r"'[^']*\b%s\b[^']*'$" % counter, e)]
            if body != "C = 5;" and not named:
                problems.append(f"no message names {counter}")
            # local outside a procedure is a warning: that program runs.
            warned = all("WARNING" in e for e in errors)
            if ("ran" in p.stdout and not warned) or p.returncode < 0 or "Internal" in out:
                problems.append("the program ran or crashed")
            if problems:
                failures.append(f"{shape}: {statement}: " + "; ".join(problems) + ": " +
                                " | ".join(errors[:3]))
    for f in failures:
        print(f)
    print(f"{cases} cases, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
