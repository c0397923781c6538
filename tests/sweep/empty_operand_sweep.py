#!/usr/bin/env python3
"""Operators and two-argument functions with the empty matrix as an operand.

    empty_operand_sweep.py TORVIK WORKDIR

The empty matrix {} is one missing element under the empty flag. As an
operand it acts as that element, so an operator's result takes the other
operand's shape; a result of one element may stay the empty matrix, but a
result of more elements is an ordinary matrix: not flagged empty, indexable,
with as many rows and columns as it has. Each case (an operator or function,
the empty matrix on the left or the right, the other operand a scalar, a
1 x 1, a row, a column or a 2 x 2 matrix) is one command of an interactive
torvik session, run on both roads (ORVIK_DECODED=0 runs the words): the
result's emptiness, shape, an element assignment into it and its print must
agree with each other and between the roads.
"""
import os
import re
import subprocess
import sys

OPS = ["a - b", "a + b", "a .* b", "a ./ b", "a % b", "a .^ b", "a ^ b", "a .== b", "a .< b",
       "a .>= b", "a ./= b", "a .> b", "a .<= b", "a .!= b", "a .and b", "a .or b", "a .xor b",
       "a .eqv b", "a .eq b", "a .gt b", "atan2(a, b)", "fmod(a, b)", "maxv(a, b)",
       "minv(a, b)", "cdfgam(a, b)", "missrv(a, b)", "miss(a, b)", "a * b", "a / b", "a .*. b",
       "a ~ b", "a | b"]

OTHERS = {"scalar": ("3", 1, 1), "one": ("{3}", 1, 1), "row": ("reshape(seqa(1,1,3),1,3)", 1, 3),
          "column": ("seqa(1,1,3)", 3, 1), "square": ("reshape(seqa(1,1,4),2,2)", 2, 2)}


def session(torvik, commands, decoded, cwd, timeout=300, preamble=()):
    """Runs the commands in one interactive torvik (after the preamble's
    lines) and gives each command's output lines by its index."""
    lines = list(preamble)
    for i, c in enumerate(commands):
        lines.append('print "@@ %d"' % i)
        lines.append(c)
    lines.append('print "@@ end"')
    env = dict(os.environ, HOME=cwd)
    env.pop("ORVIK_DECODED", None)
    if not decoded:
        env["ORVIK_DECODED"] = "0"
    p = subprocess.run([torvik, "-nb"], input="\n".join(lines) + "\n", stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True, errors="replace", cwd=cwd, env=env,
                       timeout=timeout)
    out, at = {}, None
    for line in p.stdout.splitlines():
        m = re.match(r"^@@ (\d+|end)\s*$", line)
        if m:
            at = None if m.group(1) == "end" else int(m.group(1))
            out.setdefault(at, [])
            continue
        if at is not None and line.strip() and not line.startswith(("(orvik)", ">")):
            out[at].append(line.strip())
    return out


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    torvik, workdir = sys.argv[1], sys.argv[2]
    os.makedirs(workdir, exist_ok=True)
    commands, meta = [], []
    for op in OPS:
        for side in ("left", "right"):
            for name, (text, r, c) in OTHERS.items():
                a, b = ("{}", text) if side == "left" else (text, "{}")
                # Emptiness and shape, then an element stored into the last
                # place (an ordinary matrix takes it), then the print.
                commands.append(
                    "a = %s; b = %s; z = %s; print \"R\" isempty(z) rows(z) cols(z); "
                    "if not isempty(z); z[rows(z), cols(z)] = 7; print \"S\" z[rows(z), cols(z)]; "
                    "endif; print z" % (a, b, op))
                meta.append((op, side, name, r, c))
    runs = [session(torvik, commands, d, workdir) for d in (True, False)]
    failures = refused = 0
    for i, (op, side, name, r, c) in enumerate(meta):
        got = runs[0].get(i, [])
        if got != runs[1].get(i, []):
            failures += 1
            print("FAIL %s, {} on the %s, %s: the roads differ\n  %r\n  %r" %
                  (op, side, name, got, runs[1].get(i, [])))
            continue
        if not got or "error" in got[0].lower() or not got[0].startswith("R"):
            refused += 1  # refused with an engine error: nothing to hold
            continue
        empty, rows, cols = (float(x) for x in re.findall(r"[-0-9.]+", got[0])[:3])
        printed = " ".join(got[1:])
        if empty:
            # The empty matrix: no rows or columns, printed once as {}.
            ok = rows == 0 and cols == 0 and printed.count("{}") == 1 and len(got) == 2
        else:
            stored = [g for g in got if g.startswith("S")]
            ok = (rows >= 1 and cols >= 1 and "{}" not in printed and stored and
                  "7.0000000" in stored[0])
        if not ok:
            failures += 1
            print("FAIL %s, {} on the %s, %s: %r" % (op, side, name, got))
    print("%d cases on two roads (%d refused with an error), %d failed" %
          (len(meta), refused, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
