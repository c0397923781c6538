#!/usr/bin/env python3
"""Statements that act on the run's output file and settings, run in thread
tasks (threadfor bodies of several tasks and a threadbegin block) while the
caller has an output file open: the caller's file must stay open and whole
(what the caller wrote before and after the tasks, no bytes of zeros, no
error at the caller's next print), and no statement may report a close or
write failure; a statement that stops the program stops it quietly.

Usage: task_output_statements.py TORVIK SCRATCH"""
import concurrent.futures
import os
import re
import subprocess
import sys

# (statement, what the caller's file holds afterwards)
#   keep:  "before" ... "after", the caller's lines in order
#   reset: the file emptied by a task and "after" at its end
#   stops: the program ends in the task; the file holds "before"
STATEMENTS = [
    ("output off;", "keep"),
    ("output on;", "keep"),
    ("output off; output on;", "keep"),
    ("output reset;", "reset"),
    ("output off; output reset;", "reset"),
    ('output file = ^name on;', "keep"),
    ('output file = ^name reset;', "reset"),
    ('output file = ^other reset; print "@";', "keep"),
    ('output file = ^other on; print "@";', "keep"),
    ('output file = ^other on;', "keep"),
    ("closeall;", "keep"),
    ("outwidth 40;", "keep"),
    ("format /rd 4,1;", "keep"),
    ("screen on;", "keep"),
    ("lpwidth 40;", "keep"),
    ("trace 0;", "keep"),
    ('print "@";', "keep"),
    ('print "@";;', "keep"),
    ('output off; print "@";', "keep"),
    ("end;", "stops"),
    ("stop;", "stops"),
]

# end and stop in a task close the workspace's files while the other tasks
# may still write to them (doc/limits.md): under ThreadSanitizer their runs
# are held to everything but its report.
CLOSE_FILES = ("end", "stop")


def sanitizer_report(out, statement):
    if not re.search(r"(Thread|Address|UndefinedBehavior)Sanitizer", out):
        return False
    if "TSAN_OPTIONS" in os.environ and statement.split()[0].rstrip(";") in CLOSE_FILES:
        return "ThreadSanitizer" not in out or re.search(r"(Address|UndefinedBehavior)Sanitizer", out)
    return True


BLOCKS = {
    "threadfor": "threadfor i(1, 4, 1);\n  {s}\nthreadendfor;\n",
    "threadbegin": "threadbegin;\n  {s}\nthreadend;\nthreadjoin;\n",
    "two blocks": "threadbegin;\n  {s}\nthreadend;\nthreadbegin;\n  {s}\nthreadend;\nthreadjoin;\n",
    "in a procedure": "proc (0) = body();\n  threadfor i(1, 3, 1);\n    {s}\n  threadendfor;\nendp;\ncall body();\n",
}


def run_case(torvik, scratch, index, statement, expect, block):
    folder = os.path.join(scratch, f"case{index}")
    os.makedirs(folder, exist_ok=True)
    name = os.path.join(folder, "caller.txt")
    other = os.path.join(folder, "other.txt")
    for f in (name, other):
        if os.path.exists(f):
            os.remove(f)
    program = (f'name = "{name}";\nother = "{other}";\noutput file = ^name reset;\n'
               'screen off;\nprint "before";\n' + BLOCKS[block].format(s=statement) +
               'print "after";\noutput off;\nscreen on;\nprint "done";\n')
    path = os.path.join(folder, "p.ov")
    with open(path, "w") as f:
        f.write(program)
    p = subprocess.run([torvik, "-nb", "-b", path], capture_output=True, text=True,
                       cwd=folder, timeout=60, stdin=subprocess.DEVNULL)
    out = p.stdout + p.stderr
    data = open(name, "rb").read() if os.path.exists(name) else b""
    problems = []
    if sanitizer_report(out, statement):
        problems.append("a sanitizer's report")
    if "error G" in out:
        problems.append("errors: " + " | ".join(l for l in out.splitlines() if "error G" in l))
    if b"\0" in data:
        problems.append("zero bytes in the caller's file")
    text = data.decode("utf-8", "replace")
    # The tasks' own lines (marked @) may stand anywhere.
    lines = [l for l in text.replace("@", "").splitlines() if l]
    if expect == "keep" and (lines[:1] != ["before"] or lines[-1:] != ["after"]):
        problems.append(f"caller's file {text!r}")
    if expect == "reset" and lines[-1:] != ["after"]:
        problems.append(f"caller's file {text!r}")
    if expect == "stops" and (lines != ["before"] or "done" in p.stdout):
        problems.append(f"caller's file {text!r}, output {p.stdout!r}")
    if expect != "stops" and "done" not in p.stdout:
        problems.append(f"did not end: {out[-300:]!r}")
    return (statement, block, problems)


def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    cases = [(s, e, b) for s, e in STATEMENTS for b in BLOCKS]
    return run_table(cases, lambda i, case: run_case(torvik, scratch, i, *case))


def run_table(cases, run):
    """Runs run(index, case) for every case, six at a time; each gives
    (statement, block, problems). Prints the failures and the count: the
    exit status."""
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        futures = [pool.submit(run, i, case) for i, case in enumerate(cases)]
        for f in futures:
            statement, block, problems = f.result()
            if problems:
                failures += 1
                print(f"{statement!r} in {block}: " + "; ".join(problems))
    print(f"{len(cases)} cases, {failures} failed")
    return 1 if failures else 0

if __name__ == "__main__":
    sys.exit(main())
