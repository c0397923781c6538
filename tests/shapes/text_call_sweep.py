#!/usr/bin/env python3
"""Calls whose one argument is a constant text, generated and run on both roads.

    text_call_sweep.py TORVIK WORKDIR [SEED] [COUNT]

Writes COUNT programs (default 80) from a seeded generator (default seed 1).
Each defines a callee of one parameter (a keyword, a procedure of no result
or of one) with a body drawn from a table (the text measured into a local,
changed, joined to another, returned, returned early, failing at a given
pass), and calls it with a constant text of a drawn length (none, and
lengths about the eight-byte words of a text's block) (a procedure of one
result also with a variable, a join, a 1 x 1 string array, an element or a
number, and with variables of the empty text, a missing value, a local's text
or a value that changes kind by the pass) in a counted loop of the program or
of a procedure, possibly redefining it by a nested run at a drawn pass. Every program runs with the decoded form on and off
(ORVIK_DECODED=0, the code words alone); its standard output, its error
output (the job's banner lines cut) and its exit code must be the same.
"""
import os
import random
import re
import subprocess
import sys

TEXT_LENGTHS = [0, 1, 2, 7, 8, 9, 15, 16, 17, 30]

# Callee bodies over the parameter s and the global cnt; {fail} is the pass
# at which a failing body's compare holds.
BODIES = {
    "measure": "    local n;\n    n = strlen(s);\n    cnt = cnt + n;\n",
    "change": "    local n;\n    s = s $+ \"+\";\n    n = strlen(s);\n    cnt = cnt + n;\n",
    "join": "    local t;\n    t = s $+ \"!\" $+ s;\n    cnt = cnt + strlen(t);\n",
    "early": "    cnt = cnt + strlen(s);\n    if cnt % 3 == 0;\n        retp;\n    endif;\n"
             "    cnt = cnt + 1;\n",
    "fail": "    cnt = cnt + strlen(s) + 1;\n    if cnt > {fail};\n"
            "        cnt = zeros(2, 2) + zeros(3, 3);\n    endif;\n",
    "nested": "    cnt = cnt + strlen(s);\n    if cnt % 2 == 1;\n        inner abc;\n    endif;\n",
}
ONE_RESULT = {
    "measure": "    retp(strlen(s));\n",
    "echo": "    retp(s);\n",
    "change": "    s = s $+ s;\n    retp(strlen(s));\n",
    "fail": "    if strlen(s) + cnt > {fail};\n        retp(zeros(2, 2) + zeros(3, 3));\n"
            "    endif;\n    cnt = cnt + 1;\n    retp(cnt);\n",
}
# What a redefinition by a nested run makes of the callee.
REDEFINED = {
    "keyword": "keyword k(s);\n    cnt = cnt + 2 * strlen(s) + 1;\nendp;\n",
    "two": "proc (0) = k(a, b);\n    cnt = cnt + 1;\nendp;\n",
    "twice": "proc (1) = k(s);\n    retp(2 * strlen(s) + 1);\nendp;\n",
    "length": "proc (1) = k(s);\n    retp(strlen(s));\nendp;\n",
}
# The argument of a procedure of one result beside the constant text: a
# global that holds the text, a join, the 1 x 1 string array of ntos (whose
# strlen is a 1 x 1 matrix), an element of a string array, a number.
ARGUMENTS = ["g", "g $+ \"z\"", "ntos(i)", "sa[i % 2 + 1]", "i"]
# Variables read as they stand where the callee returns their length: the
# empty text, a missing value, a variable of the loop (a local inside a
# procedure) that holds a text of its own, the global's text, a number or a
# 1 x 1 string array by the pass, and one given the global's text once.
VARIABLES = {
    "e": "",
    "mv": "",
    "vv": "if i % 4 == 0; vv = i; elseif i % 4 == 1; vv = g; elseif i % 4 == 2; "
          "vv = g $+ \"w\"; else; vv = ntos(i); endif; ",
    "lx": "if i == 1; lx = g; endif; ",
}


def text_of(rng, n):
    words, k = [], 0
    while k < n:
        w = "".join(rng.choice("abcxyz") for _ in range(min(rng.randint(1, 6), n - k)))
        words.append(w)
        k += len(w) + 1
    return " ".join(words)[:n].rstrip()


def program(rng, workdir, index):
    kind = rng.choice(["keyword", "proc0", "proc1"])
    passes = rng.randint(1, 30)
    fail = rng.randint(0, 60)
    text = text_of(rng, rng.choice(TEXT_LENGTHS))
    lines = ["cnt = 0;", "keyword inner(s);", "    cnt = cnt + strlen(s);", "endp;"]
    if kind == "proc1":
        body = rng.choice(sorted(ONE_RESULT))
        lines += ["proc (1) = k(s);", ONE_RESULT[body].format(fail=fail).rstrip("\n"), "endp;"]
        use = "strlen(x)" if body == "echo" else "x"
        draw = rng.random()
        arg = (f'"{text}"' if draw < 0.4 else rng.choice(ARGUMENTS) if draw < 0.7 else
               rng.choice(sorted(VARIABLES)))
        lines = [f'g = "{text}";', 'sa = "ab" $| "";', 'e = "";', "mv = miss(0, 0);",
                 "vv = 0;", "lx = 0;"] + lines
        call = f"{VARIABLES.get(arg, '')}x = k({arg}); cnt = cnt + {use};"
    else:
        body = rng.choice(sorted(BODIES))
        head = "keyword k(s);" if kind == "keyword" else "proc (0) = k(s);"
        lines += [head, BODIES[body].format(fail=fail).rstrip("\n"), "endp;"]
        if kind == "keyword":
            call = f"k {text};" if text else "k;"
        else:
            call = rng.choice([f'call k("{text}");', f'k("{text}");'])
    redefine = None
    if kind in ("keyword", "proc1") and rng.random() < 0.3:
        redefine = (rng.choice(["twice", "length"]) if kind == "proc1" else
                    rng.choice(["keyword", "two"]))
        orv = os.path.join(workdir, f"redefine_{index}.orv")
        with open(orv, "w") as f:
            f.write(REDEFINED[redefine])
        at = rng.randint(1, passes)
        call += f" if i == {at}; run -r {orv}; endif;"
    loop = [f"for i (1, {passes}, 1);", f"    {call}", "endfor;"]
    if rng.random() < 0.5:
        lines += ["proc (0) = outer(m);", "    local i, x, vv, lx;"] + ["    " + l for l in loop]
        lines += ["endp;", "outer(0);"]
    else:
        lines += loop
    lines += ["print cnt;"]
    tag = f"{kind}.{body}.{len(text)}.{passes}" + (f".{redefine}" if redefine else "")
    return tag, "\n".join(lines) + "\n"


def run(torvik, path, decoded):
    env = dict(os.environ)
    env.pop("ORVIK_DECODED", None)
    if not decoded:
        env["ORVIK_DECODED"] = "0"
    p = subprocess.run([torvik, "-nb", "-b", path], env=env, capture_output=True, text=True,
                       timeout=60, cwd=os.path.dirname(path), stdin=subprocess.DEVNULL)
    err = [l for l in p.stderr.splitlines()
           if not l.startswith("Job:") and not re.search(r"pid=\d+, tid=\d+", l)]
    return p.returncode, p.stdout, "\n".join(err).strip()


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    torvik, workdir = sys.argv[1], os.path.abspath(sys.argv[2])
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 80
    os.makedirs(workdir, exist_ok=True)
    rng = random.Random(seed)
    failures = []
    for index in range(count):
        tag, text = program(rng, workdir, index)
        path = os.path.join(workdir, f"text_call_{index}.ov")
        with open(path, "w") as f:
            f.write(text)
        on, off = run(torvik, path, True), run(torvik, path, False)
        if on != off:
            failures.append(f"{path} ({tag}): decoded {on!r}, words {off!r}")
    for line in failures:
        print("FAIL", line)
    print(f"{count} programs (seed {seed}), {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
