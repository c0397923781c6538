#!/usr/bin/env python3
"""The language's statements in thread tasks: each in a threadfor body of
several tasks, a threadbegin block and a threadfor inside a procedure, over
globals of several kinds. A statement runs in a task as it runs outside one:
the same program with the block's body run in the caller (a for loop, the
bare statement, the procedure's for loop) ends the same way, with the same
engine errors, or none. Only the statements that would change what the
other tasks stand on are refused there, each with its own error, and the
program goes no further: new, system, compile and run (they would reset the
workspace or replace the program), msym and comlog file = (texts the other
tasks read as they print and compile), setarray on a shared matrix (it would
give the variable new storage under the others), and a threadfor inside a
threadfor body (refused when it compiles). Nothing may end in an internal
error, an unknown code word, a failure without an error, a crash or a hang.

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
    "loadp nosuch;", "loadk nosuch;", "loadf nosuch;", "loadexe nosuch;", "save x;",
    "save y = x;", "saveall ws2;",
    "use ws1;", "clear x;", "clearg x;", "delete x;", "declare q = 3;", "declare matrix q2;",
    "external matrix zz;", "library;", "dlibrary;", "dllcall nosuch;", "trap 1;", "trap 0;",
    "ndpclex;", "rndseed 3;", "rndmult 5;", "rndcon 7;", "rndmod 11;", "disable;", "enable;",
    "show;", "lshow;", "format /rd 4,1;", "outwidth 40;", "lpwidth 40;", "prcsn 64;",
    "screen on;", "comlog off;", "comlog file = cl.txt;", "trace 0;", 'msym "-";',
    "checkinterrupt;", "closeall;", "cls;", "locate 1, 1;", 'lprint "a";;', 'errorlog "e";',
    'errorlogat "e";', 'warninglog "w";', 'warninglogat "w";', "winprint;",
    "string t = \"a\";",
    "matrix m = 3;", "sparse matrix sp;", "struct pt p;", "msym y;", "let y = 2;",
    "y = x;", "y = x'; y = y * 2;", "sa[1] = \"q\";", "x[1] = 5;", "s.a = 2;",
    "call sumc(x);", "pop y;", "push 1; pop y;", "if 1; y = 1; endif;",
    "if 0; y = 1; elseif 1; y = 2; else; y = 3; endif;",
    "for j(1, 2, 1); y = j; endfor;", "for j(1, 3, 1); if j == 2; break; endif; endfor;",
    "for j(1, 3, 1); if j == 2; continue; endif; y = j; endfor;",
    "do while 0; endo;", "do until 1; endo;", "goto skip; skip:",
    "gosub sub; goto over; sub: y = 1; return; over:", "print y;;", "printdos \"\";",
    "setarray ax, 1, 5;", "setarray ax, i|2, 5;", "setarray x, 1, 5 ~ 6;",
    "loadarray ax = x;", "x = seqa(1,1,3);",
    "ix = 1|1; loopnextindex done, ix, 2|2; done:",
    "threadstat y = 1; threadjoin;", "threadbegin; y = 1; threadend; threadjoin;",
    "threadfor j(1, 2, 1); y = j; threadendfor;",
]

BLOCKS = {
    "threadfor": "threadfor i(1, 3, 1);\n  {s}\nthreadendfor;\n",
    "threadbegin": "threadbegin;\n  {s}\nthreadend;\nthreadjoin;\n",
    "procedure": "proc (0) = body();\n  threadfor i(1, 2, 1);\n    {s}\n  threadendfor;\nendp;\ncall body();\n",
}

# Each block with its body run by the caller: the reference of the case.
IN_CALLER = {
    "threadfor": "for i(1, 3, 1);\n  {s}\nendfor;\n",
    "threadbegin": "{s}\n",
    "procedure": "proc (0) = body();\n  for i(1, 2, 1);\n    {s}\n  endfor;\nendp;\ncall body();\n",
}

HEAD = """struct pt { matrix a; };
struct pt s;
x = { 1 2, 3 4 };
y = 0;
string sa = { "p" "q" };
ax = arrayinit(3|2, 1);
"""

# The statements that a task may not run, and the error that refuses them.
REFUSED = {
    "new;": "error G0576 : Threading error 'new'",
    "system;": "error G0576 : Threading error 'system'",
    "system 3;": "error G0576 : Threading error 'system'",
    "compile inc.ov;": "error G0576 : Threading error 'compile'",
    "run inc.ov;": "error G0579 : Cannot call RUN from inside thread",
    "run -r inc.ov;": "error G0579 : Cannot call RUN from inside thread",
    'msym "-";': "error G0576 : Threading error 'msym'",
    "msym y;": "error G0576 : Threading error 'msym'",
    "comlog file = cl.txt;": "error G0576 : Threading error 'comlog'",
    "setarray x, 1, 5 ~ 6;": "error G0576 : Threading error 'setarray'",
}

# The statements that a threadfor body refuses as it compiles (a thread
# block takes them): another threadfor; a target that the body would make a
# temporary of the loop but whose kind no temporary can take (a structure
# member at its first assignment, the targets of loadarray and loads, which
# change the variable's kind).
REFUSED_IN_THREADFOR = {
    "threadfor j(1, 2, 1); y = j; threadendfor;": "error G0707 : Nested THREADFOR block",
    "s.a = 2;": "error G0714 : THREADFOR: Temporary variable cannot be created",
    "loadarray y = x;": "error G0714 : THREADFOR: Temporary variable cannot be created 'y'",
    "loadarray ax = x;": "error G0714 : THREADFOR: Temporary variable cannot be created 'ax'",
    "loads y = sa;": "error G0714 : THREADFOR: Temporary variable cannot be created 'y'",
}
REFUSED_IN = {(s, b): e for s, e in REFUSED_IN_THREADFOR.items() for b in ("threadfor", "procedure")}

BAD = [
    (re.compile(r"Internal Error|Internal executer error"), "an internal error"),
    (re.compile(r"Opcode Not Defined"), "an unknown code word"),
]



def run_program(torvik, folder, name, program):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(program)
    try:
        p = subprocess.run([torvik, "-nb", "-b", path], capture_output=True, text=True,
                           cwd=folder, timeout=60, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None
    return p


def ending(p):
    """How a run ended: its engine errors (each once), whether it got to the
    end and whether it failed."""
    out = p.stdout + p.stderr
    errors = sorted(set(re.findall(r"error G\d{4} : [^\n]*", out)))
    return errors, "after" in p.stdout, "Program execute failed" in out or p.returncode != 0


def run_case(torvik, scratch, index, statement, block):
    folder = os.path.join(scratch, f"case{index}")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "inc.ov"), "w") as f:
        f.write("inc = 1;\n")
    p = run_program(torvik, folder, "p.ov", HEAD + BLOCKS[block].format(s=statement) +
                    'print "after";\n')
    if p is None:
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
    refusal = REFUSED_IN.get((statement, block), REFUSED.get(statement))
    if refusal:
        if refusal not in out:
            problems.append("not refused with " + refusal)
        if "after" in p.stdout or p.returncode != 0:
            problems.append("the program went on after the refusal")
    else:
        reference = run_program(torvik, folder, "q.ov", HEAD + IN_CALLER[block].format(s=statement) +
                                'print "after";\n')
        if reference is None:
            problems.append("the caller's run did not end in 60 s")
        else:
            got, want = ending(p), ending(reference)
            if got != want:
                problems.append(f"ends as {got}, in the caller as {want}")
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
