#!/usr/bin/env python3
"""move(x) over every kind of argument, at the top level and in a procedure
(on a local, on an argument, on a global), on both roads: the result must
read as the argument read without move, the decoded run must agree with the
words, and no run may end with an error. Where the argument is a variable of
the running level that move empties, only the value moved is compared.

Usage: move_roads.py TORVIK WORKDIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from roads import both_roads, run  # noqa: E402

TORVIK = os.path.abspath(sys.argv[1])
WORK = os.path.abspath(sys.argv[2])

# The values a program sets up, as statements; each is named v.
VALUES = {
    "matrix": "v = { 1 2, 3 4 };",
    "scalar": "v = 7;",
    "one": "v = ones(1, 1) * 3;",
    "text": 'v = "words";',
    "empty_text": 'v = "";',
    "string_array": 'v = "a" $| "" $| "ccc";',
    "array": "v = areshape(seqa(1, 1, 8), 2|2|2);",
    "frame": 'v = asdf(1 ~ 2 | 3 ~ 4, "p" $| "q");',
    "complex": "v = complex({ 1 2 }, { 3 4 });",
    "missing": "v = miss(0, 0);",
}

# The argument of move, as an expression of v (or a constant of its own).
ARGUMENTS = {
    "variable": "v",
    "element": "v[1, 1]",
    "string_element": "v[3]",
    "expression": "v $| v",
    "text_constant": '"const"',
    "long_text_constant": '"' + "k" * 40 + '"',
    "number_constant": "5",
}
# Expressions that only some kinds take.
TAKES = {
    "element": {"matrix", "one", "complex", "missing", "frame"},
    "string_element": {"string_array"},
    "expression": {"text", "empty_text", "string_array"},
}

def body(value, moved, indent):
    """The statements that read each argument of the value's kinds into r
    and print it, the variable itself last (move may empty it)."""
    lines = []
    for argument, expr in ARGUMENTS.items():
        if argument in TAKES and value not in TAKES[argument]:
            continue
        read = f"move({expr})" if moved else expr
        lines.append(f'{indent}r = {read}; print "{argument}" type(r); print r;')
    lines.append(lines.pop(0))
    return "\n".join(lines)


def program(value, place, moved):
    setup = VALUES[value]
    if place == "top":
        return f"{setup}\n{body(value, moved, '')}\n"
    if place == "local":
        return (f"proc (0) = f();\n    local v, r;\n    {setup}\n{body(value, moved, '    ')}\n"
                f"endp;\nf();\n")
    if place == "argument":
        return (f"proc (0) = f(v);\n    local r;\n{body(value, moved, '    ')}\n    print v;\n"
                f"endp;\n{setup}\nf(v);\nprint v;\n")
    # A global read inside a procedure.
    return (f"{setup}\nproc (0) = f();\n    local r;\n{body(value, moved, '    ')}\nendp;\n"
            f"f();\n")


def main():
    os.makedirs(WORK, exist_ok=True)
    failures = 0
    cases = 0
    for value in VALUES:
        for place in ("top", "local", "argument", "global"):
            cases += 1
            name = f"{value}_{place}"
            path = os.path.join(WORK, name + ".ov")
            ok, same = both_roads(TORVIK, path, program(value, place, True))
            plain_path = os.path.join(WORK, name + "_plain.ov")
            with open(plain_path, "w") as f:
                f.write(program(value, place, False))
            plain = run(TORVIK, plain_path, True)
            moved = run(TORVIK, path, True)
            if not ok or not same or moved != plain:
                failures += 1
                if not ok:
                    print(f"FAIL {name}: ended with an error {moved[2]!r}")
                elif same:
                    print(f"FAIL {name}: with move {moved!r}\n  without {plain!r}")
    print(f"{cases} programs, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
