#!/usr/bin/env python3
"""The language's statements in thread tasks: each in a threadfor body of
several tasks, a threadbegin block and a threadfor inside a procedure, over
globals of several kinds. A statement may run or be refused, but a refusal
is an engine error with its number and text: never an internal error, an
unknown code word, a failure without an error, a crash or a hang. The
statements that would reset the workspace or replace the program under the
other tasks (new, system, compile, run) are refused, each with its own
error, on every road.

Usage: task_statement_table.py TORVIK SCRATCH"""
import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from task_output_statements import run_table, sanitizer_report  # noqa: E402

STATEMENTS = [
    "new;", "system;", "system 3;", "compile inc.ov;", "run inc.ov;", "run -r inc.ov;",
    "load y = x;", "loadm y = x;", "loadarray y = x;", "loads y = sa;", "loadm y;",
    "loadp nosuch;", "loadk nosuch;", "loadf nosuch;", "save x;", "save y = x;", "saveall ws2;",
    "use ws1;", "clear x;", "clearg x;", "delete x;", "declare q = 3;", "declare matrix q2;",
    "external matrix zz;", "library;", "dlibrary;", "trap 1;", "trap 0;", "ndpclex;",
    "rndseed 3;", "disable;", "enable;", "show;", "format /rd 4,1;", "outwidth 40;",
    "lpwidth 40;", "screen on;", "comlog off;", "trace 0;", "string t = \"a\";",
    "matrix m = 3;", "sparse matrix sp;", "struct pt p;", "msym y;",
    "y = x;", "y = x'; y = y * 2;", "sa[1] = \"q\";", "x[1] = 5;", "s.a = 2;",
    "call sumc(x);", "pop y;", "push 1; pop y;", "if 1; y = 1; endif;",
    "for j(1, 2, 1); y = j; endfor;", "do while 0; endo;", "goto skip; skip:",
    "gosub sub; goto over; sub: y = 1; return; over:", "print y;;", "printdos \"\";",
    "setarray ax, 1, 5;", "loadarray ax = x;", "x = seqa(1,1,3);",
]

BLOCKS = {
    "threadfor": "threadfor i(1, 3, 1);\n  {s}\nthreadendfor;\n",
    "threadbegin": "threadbegin;\n  {s}\nthreadend;\nthreadjoin;\n",
    "procedure": "proc (0) = body();\n  threadfor i(1, 2, 1);\n    {s}\n  threadendfor;\nendp;\ncall body();\n",
}

HEAD = """struct pt { matrix a; };
struct pt s;
x = { 1 2, 3 4 };
y = 0;
string sa = { "p" "q" };
ax = arrayinit(2|2, 1);
"""

# The statements that a task may not run, and the error that refuses them.
REFUSED = {
    "new;": "error G0576 : Threading error 'new'",
    "system;": "error G0576 : Threading error 'system'",
    "system 3;": "error G0576 : Threading error 'system'",
    "compile inc.ov;": "error G0576 : Threading error 'compile'",
    "run inc.ov;": "error G0579 : Cannot call RUN from inside thread",
    "run -r inc.ov;": "error G0579 : Cannot call RUN from inside thread",
}

BAD = [
    (re.compile(r"Internal Error|Internal executer error"), "an internal error"),
    (re.compile(r"Opcode Not Defined"), "an unknown code word"),
]



def run_case(torvik, scratch, index, statement, block):
    folder = os.path.join(scratch, f"case{index}")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "inc.ov"), "w") as f:
        f.write("inc = 1;\n")
    program = HEAD + BLOCKS[block].format(s=statement) + 'print "after";\n'
    path = os.path.join(folder, "p.ov")
    with open(path, "w") as f:
        f.write(program)
    try:
        p = subprocess.run([torvik, "-nb", "-b", path], capture_output=True, text=True,
                           cwd=folder, timeout=60, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return statement, block, ["did not end in 60 s"]
    out = p.stdout + p.stderr
    problems = [what for pattern, what in BAD if pattern.search(out)]
    if sanitizer_report(out, statement):
        problems.append("a sanitizer's report")
    if p.returncode < 0:
        problems.append(f"ended by signal {-p.returncode}")
    failed = "Program execute failed" in out or "Expected THREADENDFOR" in out
    if failed and not re.search(r"error G\d{4} ", out):
        problems.append("failed without an error")
    if not failed and "after" not in p.stdout and not re.search(r"error G\d{4} ", out):
        problems.append("ended early without an error")
    if statement in REFUSED:
        if REFUSED[statement] not in out:
            problems.append("not refused with " + REFUSED[statement])
        if "after" in p.stdout or p.returncode != 0:
            problems.append("the program went on after the refusal")
    if problems:
        problems.append("output: " + " | ".join(out.strip().splitlines()[:6]))
    return statement, block, problems


def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    # The files that the load and use statements read.
    seed = os.path.join(scratch, "seed")
    os.makedirs(seed)
    subprocess.run([torvik, "-nb", "-b", "-e",
                    'x = { 1 2, 3 4 }; save x; string sa = { "p" "q" }; save sa; saveall ws1;'],
                   cwd=seed, capture_output=True, timeout=60, stdin=subprocess.DEVNULL)
    cases = [(s, b) for s in STATEMENTS for b in BLOCKS]
    for i in range(len(cases)):
        shutil.copytree(seed, os.path.join(scratch, f"case{i}"))
    return run_table(cases, lambda i, case: run_case(torvik, scratch, i, *case))

if __name__ == "__main__":
    sys.exit(main())
