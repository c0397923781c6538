#!/usr/bin/env python3
"""Single-line functions defined in a procedure p, called on every road
(caller kind) x what the function names x how the program runs (from its
source, and from a compiled program file written by one torvik and run by
another). CTest runs the table once per code form.

A function that names its parameters or globals alone gives its value
wherever it is called. A function that names an argument or a local of p
reads the latest call of p still running: p itself, another function of p,
a procedure p hands the function to, a keyword and the procedure it calls,
a threadfor task of p, the inner call of p's recursion. Where no call of p
runs (after p returned, from another procedure with locals of its own, from
the main program, a main-level function, a keyword, a procedure pointer or
a threadfor task of the main program) it must read nothing: error G0025 for
the local it names, never the value of a foreign slot.

Usage: fn_definer_calls_table.py TORVIK SCRATCH"""
import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

A = 2  # p's argument; p's locals: b = a * 10, v = seqa(a, 1, 3)
X = 3  # the function's argument
G = 1000  # a global

# What the function names: its body, its value for p's argument a, and the
# local of p that it reads first (None: it reads no local of p).
BODIES = {
    "param": ("x * 2", lambda a: X * 2, None),
    "global": ("x + G", lambda a: X + G, None),
    "argument": ("x + a", lambda a: X + a, "a"),
    "local": ("x + b", lambda a: X + a * 10, "b"),
    "indexed": ("v[x]", lambda a: a + X - 1, "v"),
    "global_then_local": ("x + G + b", lambda a: X + G + a * 10, "b"),
}

TASK = "r = zeros(2, 1); threadfor j(1, 2, 1); r[j] = {call}; threadendfor; print r';"

# Roads on which a call of p runs: the statement in p's body, the values of
# a that the printed lines reflect (one list per printed line) and p's depth.
LIVE = {
    "direct": ("print f(X);", [[A]], 0),
    "other_fn_of_p": ("print ff(X);", [[A]], 0),
    "pointer_to_proc": ("print apply(&f, X);", [[A]], 0),
    "keyword_then_proc": ("kw hello;", [[A]], 0),
    "task_of_p": (TASK.format(call="f(X)"), [[A, A]], 0),
    "recursion": ("if depth > 0; call p(a + 1, depth - 1); endif; print f(X);",
                  [[A + 1], [A]], 1),
}

# Roads on which no call of p runs: the main program's statement after p
# returned.
DEAD = {
    "other_proc": "other(X);",
    "main": "print f(X);",
    "main_fn": "print h(X);",
    "main_keyword": "kw hello;",
    "main_pointer": "print apply(&f, X);",
    "main_task": TASK.format(call="f(X)"),
}

PROGRAM = """G = {G};
proc (1) = apply(&fp, x);
  local fp:fn, c, d;
  c = 1000;
  d = 2000;
  retp(fp(x));
endp;
keyword kw(s);
  local c;
  c = 500;
  viak(X);
endp;
proc (1) = p(a, depth);
  local b, v, r, j;
  b = a * 10;
  v = seqa(a, 1, 3);
  fn f(x) = {body};
  fn ff(x) = f(x);
  {live}
  retp(0);
endp;
proc (0) = viak(x);
  local c;
  c = 700;
  print f(x);
endp;
proc (0) = other(x);
  local c, d, e;
  c = 100;
  d = 200;
  e = 300;
  print f(x);
endp;
fn h(x) = f(x);
call p({A}, {depth});
{dead}
print "done";
"""


def cases():
    for kind, (body, value, local) in BODIES.items():
        for road, (stmt, lines, depth) in LIVE.items():
            want = [[value(a) for a in line] for line in lines]
            yield (f"{kind}.{road}", PROGRAM.format(G=G, body=body, live=stmt, A=A,
                                                    depth=depth, dead="").replace("X", str(X)),
                   want, None)
        for road, stmt in DEAD.items():
            want = None if local else [[value(A)] * (2 if "task" in road else 1)]
            error = None
            if local:
                error = (f"error G0025 : Undefined symbol '{local}' (local of 'p' read by 'f'; "
                         "'p' is not running)")
            yield (f"{kind}.{road}", PROGRAM.format(G=G, body=body, live="", A=A, depth=0,
                                                    dead=stmt).replace("X", str(X)),
                   want, error)


def numbers(text):
    """The printed lines of numbers, each a list of floats."""
    rows = []
    for line in text.splitlines():
        line = line.strip()
        if line and re.fullmatch(r"[-+0-9.eE ]+", line):
            rows.append([float(t) for t in line.split()])
    return rows


def run(torvik, args, cwd):
    p = subprocess.run([torvik] + args, capture_output=True, text=True, cwd=cwd, timeout=60,
                       stdin=subprocess.DEVNULL)
    return p.returncode, p.stdout, p.stderr


def check(torvik, scratch, case):
    name, text, want, error = case
    folder = os.path.join(scratch, name)
    os.makedirs(folder)
    with open(os.path.join(folder, "case.ov"), "w") as f:
        f.write(text)
    failures = []
    rc, out, err = run(torvik, ["-nb", "-b", "-e", 'compile "case.ov", "case";'], folder)
    if rc != 0 or not os.path.exists(os.path.join(folder, "case.ocg")):
        failures.append(f"{name} (compile): rc {rc}: " + " | ".join((out + err).splitlines()[-4:]))
    forms = [("source", "case.ov")]
    if os.path.exists(os.path.join(folder, "case.ocg")):
        forms.append(("compiled file", "case.ocg"))
    for form, file in forms:
        rc, out, err = run(torvik, ["-nb", "-nj", "-b", file], folder)
        both = out + err
        tail = " | ".join(both.strip().splitlines()[-5:])
        where = f"{name} ({form})"
        if rc != 0 or "nternal" in both:
            failures.append(f"{where}: rc {rc}: {tail}")
            continue
        if error is None:
            got = numbers(out)
            if "done" not in out or "error" in both:
                failures.append(f"{where}: did not run through: {tail}")
            elif got != [[float(v) for v in line] for line in want]:
                failures.append(f"{where}: printed {got}, expected {want}")
        else:
            if error not in err:
                failures.append(f"{where}: expected {error!r}, got: {tail}")
            if "done" in out or numbers(out):
                failures.append(f"{where}: went on after the error: {tail}")
    return failures


def main():
    torvik, scratch = os.path.abspath(sys.argv[1]), sys.argv[2]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    table = list(cases())
    with ThreadPoolExecutor(4) as pool:
        results = list(pool.map(lambda c: check(torvik, scratch, c), table))
    failures = [f for r in results for f in r]
    for f in failures:
        print(f)
    failed = sum(1 for r in results if r)
    print(f"{len(table)} cases (source and compiled file each), {failed} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
