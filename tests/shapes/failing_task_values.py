#!/usr/bin/env python3
"""A thread task that fails while it holds values of the procedure that runs
its loop or block: every kind of value a procedure holds (matrix, string,
string array, structure, sparse matrix, N-d array, dataframe), as a local and
as an argument, on the failing expression's stack, passed to a procedure that
fails, or kept in that procedure's local, in threadfor loops of one and of
three iterations, in thread blocks and in threadstat, with the loop in the
procedure itself or in one it calls. Globals of the same kinds are the
control (on the operand road). Every run must fail with the task's error and end by no signal,
print nothing after the failure, and agree on both roads (with one task,
also in its error lines).

Usage: failing_task_values.py TORVIK WORKDIR"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from roads import run  # noqa: E402

# Each kind: the statements that give V its value (V a local or global of the
# procedure that runs the threads, or that procedure's argument A).
KINDS = {
    "matrix": "V = ones(2, 2);",
    "string": 'V = "text";',
    "string array": 'V = "a" $| "bc";',
    "structure": "struct pair V; V.a = ones(2, 2); V.b = \"b\";",
    "sparse": "V = densetosp(eye(3), 0);",
    "array": "V = arrayinit(2|2|2, 1);",
    "dataframe": 'V = asdf(ones(2, 2), "x", "y");',
}

# The failing statement of the task, with V on the stack when it fails.
# (callee local and copied: the value copied into a local, of the procedure
# called and of the task).
FAILS = {
    "operand": "q = hold(V, ones(3, 3) * ones(2, 2));",
    "argument": "q = fails(V);",
    "callee local": "q = keeps(V);",
    "copied": "w = V; q = hold(w, ones(3, 3) * ones(2, 2));",
}

BODIES = {
    "threadfor 1": "threadfor i(1, 1, 1);\n    local q, w;\n    {s}\n  threadendfor;\n",
    "threadfor 3": "threadfor i(1, 3, 1);\n    local q, w;\n    {s}\n  threadendfor;\n",
    "block": "threadbegin;\n    {s}\n  threadend;\n  threadjoin;\n",
    "threadstat": "threadstat {s}\n  threadjoin;\n",
}

PROCS = """struct pair { matrix a; string b; };
proc (1) = hold(a, b);
  retp(b);
endp;
proc (1) = fails(a);
  retp(ones(3, 3) * ones(2, 2));
endp;
proc (1) = keeps(a);
  local c;
  c = a;
  retp(fails(c));
endp;
"""


def set_up(kind, indent):
    """The declaration and the assignments that give V its value."""
    first = {"structure": "struct pair V;", "sparse": "sparse matrix V;"}.get(kind, "local V;")
    if not indent and first == "local V;":
        first = ""
    lines = [first] if first else []
    lines.append(KINDS[kind].replace("struct pair V; ", ""))
    return "".join(indent + line + "\n" for line in lines)


def program(kind, fail, body, place, nested):
    """One program: V is a local of the procedure that runs the threads, that
    procedure's argument A (made in main), or a global."""
    statement = FAILS[fail]
    if body == "threadstat":
        statement = statement.replace("w = V; q = hold(w,", "q = hold(V,")
    if place == "argument":
        statement = statement.replace("V", "A")
    text = PROCS
    if place == "global":
        text += set_up(kind, "") + "q = 0; w = 0;\n"
    text += "proc (1) = runner(A);\n"
    if place == "local":
        text += set_up(kind, "  ")
    if body in ("block", "threadstat"):
        text += "  local q, w;\n"
    text += "  " + BODIES[body].format(s=statement) + "  retp(1);\nendp;\n"
    call = "runner"
    if nested:
        text += "proc (1) = outer(A);\n  retp(runner(A));\nendp;\n"
        call = "outer"
    argument = "0"
    if place == "argument":
        text += set_up(kind, "")
        argument = "V"
    return text + f"x = {call}({argument});\nprint \"not reached\";\n"


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    torvik, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    cases = failures = 0
    for kind in KINDS:
        for fail in FAILS:
            # A structure or a sparse matrix is copied only into a variable
            # declared of its kind.
            if kind in ("structure", "sparse") and fail in ("callee local", "copied"):
                continue
            for body in BODIES:
                for place in ("local", "argument", "global"):
                    for nested in (False, True):
                        if nested and (place == "global" or fail != "argument"):
                            continue
                        # Globals are the control, three tasks the case of
                        # several.
                        if place == "global" and fail != "operand":
                            continue
                        if body == "threadfor 3" and place != "local":
                            continue
                        cases += 1
                        name = f"c{cases}"
                        path = os.path.join(work, name + ".ov")
                        with open(path, "w") as f:
                            f.write(program(kind, fail, body, place, nested))
                        label = f"{name} {kind} / {fail} / {body} / {place}{' nested' if nested else ''}"
                        results = []
                        for decoded in (True, False):
                            try:
                                results.append(run(torvik, path, decoded, timeout=30))
                            except subprocess.TimeoutExpired:
                                results.append(None)
                        if None in results:
                            print(f"FAIL {label}: the run did not end")
                            failures += 1
                            continue
                        bad = [r for r in results if r[0] < 0 or "not reached" in r[1]
                               or "Program execute failed" not in r[1]
                               or not any("G0036" in e for e in r[2])]
                        if bad:
                            print(f"FAIL {label}: {bad[0]!r}")
                            failures += 1
                            continue
                        one_task = body in ("threadfor 1", "block", "threadstat")
                        a, b = results
                        if (a[0], a[1]) != (b[0], b[1]) or (one_task and a[2] != b[2]):
                            print(f"FAIL {label}: decoded {a!r}\n  words {b!r}")
                            failures += 1
    print(f"{cases} cases on 2 roads, {failures} failing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
