#!/usr/bin/env python3
"""A nested run (run -r of a source) from inside procedure r that defines a
procedure, a keyword or a function again: the definition of one that a
waiting call is in (r itself, or a caller of r) must be refused with G0073
naming it, and the run statement fail; one that no call is in is taken,
and calls after the run use it. Each case on both roads.

Usage: redefine_roads.py TORVIK WORKDIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from roads import run  # noqa: E402

# Definitions of t in each kind: the old one (its calls print "old"), the new
# one that the nested run compiles (its calls print "new"); {call} and
# {call_fn} stand for the body's call of r, or nothing.
OLD = {
    "proc": "proc (1) = t(x);\n    {call}print \"old\";\n    retp(x);\nendp;\n",
    "keyword": "keyword t(s);\n    {call}print \"old\";\nendp;\n",
    "fn": "fn t(x) = {call_fn}x;\n",
}
NEW = {
    "proc": "proc (1) = t(x);\n    print \"new\";\n    retp(x);\nendp;\n",
    "keyword": "keyword t(s);\n    print \"new\";\nendp;\n",
    "fn": "fn t(x) = 1000 + x;\n",
}
USE = {"proc": "call t(1);\n", "keyword": "t now;\n", "fn": "print t(1);\n"}


def case(kind, place, work):
    """(program text, defs text, whether the definition must be refused)."""
    defs = NEW[kind] + 'print "defined again";\n'
    defs_path = os.path.join(work, f"defs_{kind}_{place}.orv")
    run_r = f"run -r {defs_path};"
    if place == "self" and kind != "fn":
        # The definition comes from inside t itself.
        body = OLD[kind].replace('{call}print "old";', run_r + '\n    print "old";')
        text = body + USE[kind] + 'print "after";\n'
        return text, defs, defs_path, True
    r = f"proc (1) = r(x);\n    {run_r}\n    retp(x);\nendp;\n"
    if place == "caller":
        # t calls r, which runs the definitions.
        old = OLD[kind].format(call="call r(1);\n    ", call_fn="r(x) * 0 + ")
        text = r + old + USE[kind] + 'print "after";\n'
        return text, defs, defs_path, True
    # No call of t is waiting: r is called on its own, t afterwards.
    old = OLD[kind].format(call="", call_fn="")
    text = r + old + "call r(1);\n" + USE[kind] + 'print "after";\n'
    return text, defs, defs_path, False


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    torvik, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    failures = cases = 0
    for kind in OLD:
        for place in ("self", "caller", "free"):
            if kind == "fn" and place == "self":
                continue  # a function's one expression holds no statement
            cases += 1
            text, defs, defs_path, refused = case(kind, place, work)
            with open(defs_path, "w") as f:
                f.write(defs)
            path = os.path.join(work, f"case_{kind}_{place}.ov")
            with open(path, "w") as f:
                f.write(text)
            for decoded in (True, False):
                rc, out, err = run(torvik, path, decoded, timeout=30)
                road = "decoded" if decoded else "words"
                refusal = "error G0073 : Redefinition of 't'"
                if refused:
                    ok = any(refusal in e for e in err) and "after" not in out and "new" not in out
                else:
                    ok = (not err and "defined again" in out and "after" in out
                          and ("new" in out or "1001" in out))
                if not ok:
                    print(f"FAIL {kind} {place} ({road}): exit {rc}\n--- program\n{text}"
                          f"--- out\n{out}--- errors\n" + "\n".join(err))
                    failures += 1
    print(f"{cases} cases on 2 roads, {failures} failing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
