#!/usr/bin/env python3
"""dllcall of every procedure of the run-time procedure library with fewer
arguments than its definition takes: each is refused with error 159 before
the call (a call would hand the procedure whatever the registers and the
stack hold). The parameter counts are read here from the procedures' C
definitions (procedures/*/*.cpp), apart from the table the build makes.

    dllcall_counts_sweep.py TORVIK SOURCE_DIR WORKDIR

Seeded (ORVIK_SWEEP_SEED, default 1514): each procedure gets a random count
of arguments below its own; all run as commands of one interactive session.
"""
import glob
import os
import random
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from empty_operand_sweep import session  # noqa: E402  (one interactive session)


def definitions(source_dir):
    counts = {}
    for path in sorted(glob.glob(os.path.join(source_dir, "procedures", "*", "*.cpp"))):
        with open(path) as f:
            text = f.read()
        for m in re.finditer(r"^ORVIK_PROCEDURE\s+[^(;{]*?\b(\w+)\s*\(([^)]*)\)\s*\{", text, re.M):
            params = [p for p in m.group(2).split(",") if p.strip() not in ("", "void")]
            counts.setdefault(m.group(1), len(params))
    return counts


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    torvik, source_dir, workdir = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(workdir, exist_ok=True)
    rng = random.Random(int(os.environ.get("ORVIK_SWEEP_SEED", "1514")))
    counts = definitions(source_dir)
    cases = [(name, rng.randrange(n)) for name, n in sorted(counts.items()) if n > 0]
    commands = []
    for name, k in cases:
        args = ", ".join("a%d" % (j % 8 + 1) for j in range(k))
        commands.append("dllcall %s(%s)" % (name, args) if k else "dllcall %s" % name)
    out = session(torvik, commands, True, workdir, timeout=120,
                  preamble=["a1 = 0; a2 = 0; a3 = 0; a4 = 0; a5 = 0; a6 = 0; a7 = 0; a8 = 0"])
    failures = 0
    for i, (name, k) in enumerate(cases):
        want = "error G0159 : Wrong number of parameters '%s'" % name
        if want not in out.get(i, []):
            failures += 1
            print("FAIL %s with %d of %d arguments: %r" % (name, k, counts[name], out.get(i)))
    if None not in out:
        failures += 1
        last = max((k for k in out if k is not None), default=None)
        print("the session did not reach its end; its last command's output: %r" % out.get(last))
    print("%d procedures, %d failed" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
