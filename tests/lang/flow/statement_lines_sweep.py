#!/usr/bin/env python3
"""The line that a run-time error and its trace name, generated: programs of
plain statements, procedures and keywords (on several lines or on one), and
single-line functions, with program statements standing on the line where
a definition ends, before one failing statement.

The failing statement indexes beyond a two-element column, either itself or
inside a procedure it calls. The error must name the failing statement's
line; for a call, the active call must name the line inside the procedure
and the trace the line of the call. Each program runs on the decoded runner
and on the words (ORVIK_DECODED=0).

The programs are made from a seed (ORVIK_SWEEP_SEED, default 178); rounds
run until ORVIK_SWEEP_SECONDS (default 3) have passed, at least 24 programs.

Usage: statement_lines_sweep.py TORVIK SCRATCH"""
import os
import random
import re
import subprocess
import sys
import time


def definition(rng, n):
    """Lines of one definition; the last line may take program statements."""
    kind = rng.choice(["proc", "proc_one_line", "keyword", "fn"])
    if kind == "proc":
        return [f"proc (1) = p{n}(v);", "    local w;", "    w = v + 1;", "    retp(w);", "endp;"]
    if kind == "proc_one_line":
        return [f"proc (1) = p{n}(v); retp(v * 2); endp;"]
    if kind == "keyword":
        return [f"keyword k{n}(s);", "    s = s $+ \"\";", "endp;"]
    return [f"fn f{n}(a) = a + {n};"]


def make_program(rng):
    """The program's text and what its run must report."""
    lines = ["// generated", "col = 1 | 2;", "proc (1) = bad(v);", "    local t;",
             "    t = v[3];", "    retp(t);", "endp;"]
    bad_line = 5
    for n in range(rng.randint(1, 4)):
        if rng.random() < 0.5:
            lines.append(f"q{n} = {n};")
        lines += definition(rng, n)
        # Program statements on the definition's last line.
        if rng.random() < 0.7:
            lines[-1] += f" r{n} = col; s{n} = {n};"
    failing = "print col[3];" if rng.random() < 0.5 else "print bad(col);"
    where = rng.choice(["own", "after_definition", "after_definition"])
    if where == "own" or not lines[-1].rstrip().endswith(";"):
        lines.append(failing)
    else:
        lines[-1] += " " + failing
    line = len(lines)
    lines.append('print "not reached";')
    if failing.startswith("print col"):
        expect = [f"prog.ov, line {line}"]
    else:
        expect = [f"prog.ov, line {bad_line}", f"prog.ov, Line {bad_line} in bad",
                  f"prog.ov, Line {line} in  <main>"]
    return "\n".join(lines) + "\n", expect


POSITION = re.compile(r"prog\.ov, [Ll]ine \d+(?: in .*)?$")


def run(torvik, path, words):
    env = dict(os.environ)
    if words:
        env["ORVIK_DECODED"] = "0"
    else:
        env.pop("ORVIK_DECODED", None)
    p = subprocess.run([torvik, "-nb", "-b", os.path.basename(path)], capture_output=True,
                       text=True, env=env, stdin=subprocess.DEVNULL, timeout=60,
                       cwd=os.path.dirname(path))
    return [m.group(0) for m in (POSITION.search(l) for l in (p.stdout + p.stderr).splitlines())
            if m]


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    torvik, scratch = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(scratch, exist_ok=True)
    seed = int(os.environ.get("ORVIK_SWEEP_SEED", 178))
    seconds = float(os.environ.get("ORVIK_SWEEP_SECONDS", 3))
    rng = random.Random(seed)
    path = os.path.join(scratch, "prog.ov")
    deadline = time.monotonic() + seconds
    done = failures = 0
    while time.monotonic() < deadline or done < 24:
        text, expect = make_program(rng)
        with open(path, "w") as f:
            f.write(text)
        for words in (False, True):
            got = run(torvik, path, words)
            if got != expect:
                failures += 1
                print(f"case {done} ({'words' if words else 'decoded'}):\n{text}"
                      f"expected {expect}\ngot      {got}\n")
        done += 1
    print(f"{done} programs, {failures} differing (seed {seed})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
