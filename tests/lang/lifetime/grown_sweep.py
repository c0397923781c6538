#!/usr/bin/env python3
"""Values grown by their own operator, generated: operator x value kind x
sharing x road.

Each case grows one variable in a loop (`v = v | x`, `v = v ~ x`,
`v = v $| x`, `v = v $~ x`, `v = v $+ x`) over a kind of value (a column, a
matrix of three columns, a complex column, a row, a string array of one or
two columns, a string), with element stores and reads mixed in, while the
value is shared in one way: not at all, a copy taken before the loop, a copy
taken in the middle of it, a structure member given it, an argument of the
procedure that grows the global, a local of a procedure, or a thread block
that grows a global of its own. A program holds several cases.

Each program runs on the decoded runner and on the words (ORVIK_DECODED=0);
both must print exactly what its reference prints: the same program with
every growth written so that its store does not follow the operator at once
(`v = (v | x) | {}`, `v = (v $+ x) $+ ""`), which copies as the join always
did, run on the words.

The programs are made from a seed (ORVIK_SWEEP_SEED, default 178); rounds
run until ORVIK_SWEEP_SECONDS (default 5) have passed, at least three.

Usage: grown_sweep.py TORVIK SCRATCH"""
import os
import random
import subprocess
import sys
import time

# (name, first value, growth operator, grown-by expression of i, kind)
KINDS = [
    ("column", "0.5", "|", "i * 0.5", "num"),
    ("column_missing", "1", "|", "miss(i % 2, 1)", "num"),
    ("matrix", "1 ~ 2 ~ 3", "|", "(i ~ i * 10 ~ -i)", "num"),
    ("matrix_block", "zeros(1, 2)", "|", "ones(2, 2) * i", "num"),
    ("complex", "complex(1, 1)", "|", "i", "num"),
    ("row", "1", "~", "i * 2", "num"),
    ("row_pair", "0 ~ 0", "~", "(i ~ -i)", "num"),
    ("matrix_cols", "1 | 2", "~", "(i | -i)", "num"),
    ("texts", '"a"', "$|", '"w" $+ ntos(i)', "sa"),
    ("empty_texts", '""', "$|", '""', "sa"),
    ("texts_two", '"a" $~ "b"', "$|", '(ntos(i) $~ "c")', "sa"),
    ("text_row", '"a"', "$~", 'ntos(i * 3)', "sa"),
    ("string", '"s"', "$+", "ntos(i % 10)", "str"),
    ("one_text", "ntos(7)", "$+", "ntos(i % 10)", "sa"),
    ("long_string", '"' + "x" * 300 + '"', "$+", '"yz"', "str"),
]
SHARING = ["none", "alias_before", "alias_middle", "member", "argument", "local", "thread"]


def grow(v, op, x, reference):
    if not reference:
        return f"{v} = {v} {op} {x};"
    tail = '""' if op == "$+" else "{}"
    closing = "$+" if op == "$+" else ("$|" if op in ("$|", "$~") else "|")
    if op == "~":
        closing = "~"
    return f"{v} = ({v} {op} {x}) {closing} {tail};"


def element_step(v, kind, rnd):
    """An element store or read in the loop, or nothing."""
    c = rnd.random()
    if kind == "num":
        if c < 0.3:
            return f"{v}[1, 1] = {v}[1, 1] + 1;"
        if c < 0.6:
            return f"t_{v} = t_{v} + {v}[rows({v}), cols({v})];"
    elif kind == "sa":
        if c < 0.3:
            return f'{v}[1, 1] = {v}[1, 1] $+ "e";'
        if c < 0.6:
            return f"t_{v} = t_{v} + strlen({v}[rows({v}), cols({v})]);"
    else:
        if c < 0.4:
            return f"t_{v} = t_{v} + strlen({v});"
    return ""


def show(v, kind):
    if kind == "str":
        return [f"print strlen({v}) {v};"]
    return [f"print rows({v}) cols({v});", f"print {v};"]


def case(k, rnd, reference):
    """The lines of one case: (declarations before procedures, body)."""
    name, first, op, x, kind = rnd.choice(KINDS)
    share = rnd.choice(SHARING)
    n = rnd.choice([1, 2, 5, 17, 40])
    v = f"v{k}"
    head, body, procs = [], [], []
    step = element_step(v, kind, rnd)
    def loop(var):
        lines = [f"for i(1, {n}, 1);", "    " + grow(var, op, x, reference)]
        extra = element_step(var, kind, rnd)
        return lines + (["    " + extra] if extra else []) + ["endfor;"]

    head.append(f"{v} = {first}; t_{v} = 0;")
    body.append(f"// {name}, {share}, {n} passes")
    if share == "none":
        body += [f"for i(1, {n}, 1);", "    " + grow(v, op, x, reference), "    " + step,
                 "endfor;"]
    elif share == "alias_before":
        body += [f"b{k} = {v};"] + loop(v) + show(f"b{k}", kind)
    elif share == "alias_middle":
        half = max(1, n // 2)
        body += [f"for i(1, {n}, 1);", "    " + grow(v, op, x, reference), "    " + step,
                 f"    if i == {half}; b{k} = {v}; endif;", "endfor;"] + show(f"b{k}", kind)
    elif share == "member":
        member = {"num": "m", "sa": "t", "str": "s"}[kind]
        head.append(f"struct GS{k} {{ matrix m; string array t; string s; }};")
        head.append(f"struct GS{k} st{k};")
        body += [f"for i(1, {n}, 1);", "    " + grow(v, op, x, reference), "    " + step,
                 f"    if i % 3 == 1; st{k}.{member} = {v}; endif;",
                 f"    st{k}.{member} = st{k}.{member} {op} {x};", "endfor;"]
        body += show(f"st{k}.{member}", kind)
    elif share == "argument":
        procs += [f"proc (0) = grow{k}(a);", "    local i;"] + ["    " + l for l in loop(v)]
        procs += ["    " + l for l in show("a", kind)] + ["endp;"]
        body += [f"grow{k}({v});"]
    elif share == "local":
        procs += [f"proc (1) = grow{k}(a);", f"    local i, {v}, t_{v};", f"    {v} = a; t_{v} = 0;"]
        procs += ["    " + l for l in loop(v)]
        procs += [f"    retp({v});", "endp;"]
        body += [f"w{k} = grow{k}({v});"] + show(f"w{k}", kind)
    else:  # thread: a block grows a global of its own while another runs
        head.append(f"u{k} = {first}; t_u{k} = 0;")
        body += ["threadbegin;"] + ["    " + l for l in loop(v)] + ["threadend;"]
        body += ["threadbegin;"] + ["    " + l for l in loop(f"u{k}")] + ["threadend;"]
        body += ["threadjoin;"] + loop(v) + show(f"u{k}", kind)
    body += show(v, kind) + [f"print t_{v};"]
    return head, procs, body


def program(seed, reference):
    rnd = random.Random(seed)
    heads, procs, bodies = [], [], []
    for k in range(rnd.randint(3, 6)):
        h, p, b = case(k, rnd, reference)
        heads += h
        procs += p
        bodies += b
    return "\n".join(heads + procs + bodies) + "\n"


def run(torvik, path, decoded):
    env = dict(os.environ)
    env.pop("ORVIK_DECODED", None)
    if not decoded:
        env["ORVIK_DECODED"] = "0"
    p = subprocess.run([torvik, "-b", path], capture_output=True, text=True, timeout=60,
                       env=env, cwd=os.path.dirname(path))
    return p.returncode, p.stdout, p.stderr


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    torvik, scratch = sys.argv[1:]
    os.makedirs(scratch, exist_ok=True)
    seed = int(os.environ.get("ORVIK_SWEEP_SEED", "178"))
    seconds = float(os.environ.get("ORVIK_SWEEP_SECONDS", "5"))
    start = time.monotonic()
    failures, rounds = [], 0
    while rounds < 3 or time.monotonic() - start < seconds:
        s = seed * 1000 + rounds
        paths = {}
        for reference in (False, True):
            path = os.path.join(scratch, f"grown_{s}{'_ref' if reference else ''}.ov")
            with open(path, "w") as f:
                f.write(program(s, reference))
            paths[reference] = path
        rc, want, err = run(torvik, paths[True], False)
        if rc != 0 or "error G" in err or "Program execute failed" in want + err:
            failures.append(f"seed {s}: the reference failed: {err.strip()[-400:]}")
        for decoded in (True, False):
            rc2, got, err2 = run(torvik, paths[False], decoded)
            if rc2 != rc or got != want or ("error G" in err2) != ("error G" in err):
                road = "decoded" if decoded else "words"
                failures.append(f"seed {s} ({road}): {paths[False]} prints otherwise than "
                                f"{paths[True]}: {err2.strip()[-400:]}")
        rounds += 1
        if failures:
            break
    for line in failures:
        print("FAIL " + line)
    print(f"{rounds} programs, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
