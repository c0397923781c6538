#!/usr/bin/env python3
"""Statements that reach the workspace, the files or the run's settings, each
in a threadfor body of two iterations and in two thread blocks: every run
must end (none may wait for ever on a hold that the joining thread keeps),
by no signal, and the decoded runner must agree with the words.

Usage: thread_statements.py TORVIK WORKDIR"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from roads import run  # noqa: E402

TORVIK = os.path.abspath(sys.argv[1]) if len(sys.argv) > 2 else None
WORK = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None

# Each statement may name F, a file of the work folder, and S, a source file
# that prints one line.
STATEMENTS = [
    "compile ^S ^F;",
    "compile ^S;",
    "run -r ^S;",
    "run ^S;",
    "system;",
    "saveall ^F;",
    "save ^F = q;",
    "load q = ^F;",
    'output file = ^F on; print "x"; output off;',
    "format /rd 8,2; print q;",
    "trap 1; trap 0;",
    'q = varget("q");',
    'call varput(1, "q");',
    "call tokenizeinstruction(\"a = 1;\");",
    'call eval("1 + 1");',
    "call sysstate(27, 1);",
    'call tempname("", "t", "");',
]

BODIES = {
    "threadfor": "threadfor i(1, 2, 1);\n  {s}\n  r[i] = i;\nthreadendfor;\n",
    "blocks": "threadbegin;\n  {s}\nthreadend;\nthreadbegin;\n  {s}\nthreadend;\nthreadjoin;\n",
}


def program(statement, body, work):
    source = os.path.join(work, "printer.orv")
    text = (f'F = "{os.path.join(work, "scratch")}";\nS = "{source}";\nq = 1;\n'
            "r = zeros(1, 2);\n" + BODIES[body].format(s=statement) + 'print "done";\n')
    return text


def main():
    if not TORVIK:
        print(__doc__)
        return 2
    os.makedirs(WORK, exist_ok=True)
    with open(os.path.join(WORK, "printer.orv"), "w") as f:
        f.write('print "printer";\n')
    failures = 0
    cases = 0
    for k, statement in enumerate(STATEMENTS):
        for body in BODIES:
            cases += 1
            path = os.path.join(WORK, f"case{k}_{body}.ov")
            with open(path, "w") as f:
                f.write(program(statement, body, WORK))
            results = []
            for decoded in (True, False):
                try:
                    results.append(run(TORVIK, path, decoded, timeout=20))
                except subprocess.TimeoutExpired:
                    results.append(None)
            if None in results:
                print(f"FAIL {statement} ({body}): the run did not end")
                failures += 1
            elif any(r[0] < 0 for r in results):
                print(f"FAIL {statement} ({body}): ended by signal {-results[0][0]}")
                failures += 1
            elif results[0] != results[1]:
                print(f"FAIL {statement} ({body}): decoded {results[0]!r}\n  words {results[1]!r}")
                failures += 1
    print(f"{cases} cases on 2 roads, {failures} failing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
