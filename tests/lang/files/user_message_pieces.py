#!/usr/bin/env python3
"""errorlog, errorlogat, warninglog and warninglogat post a message in
consecutive entries of at most 2045 characters, each whole and ending its
line. A seeded table of message lengths around one, two and three entries
(1 to 6136 characters) for each of the four: the pieces seen on standard
error, in order, are exactly the message cut every 2045 characters, each
error entry headed "error : ", each position form followed by its file and
line.

    user_message_pieces.py TORVIK SCRATCH
"""
import os
import random
import shutil
import subprocess
import sys

TORVIK, SCRATCH = sys.argv[1], sys.argv[2]
PIECE = 2045
LENGTHS = [1, 2, 2044, 2045, 2046, 4089, 4090, 4091, 5000, 6135, 6136]
FORMS = [("errorlog", True, False), ("errorlogat", True, True),
         ("warninglog", False, False), ("warninglogat", False, True)]
ALPHABET = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"


def main():
    rng = random.Random(20270104)
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    failed = 0
    for form, is_error, at in FORMS:
        messages = ["".join(rng.choice(ALPHABET) for _ in range(n)) for n in LENGTHS]
        prog = os.path.join(SCRATCH, form + ".ov")
        with open(prog, "w") as f:
            for i, m in enumerate(messages):
                f.write('m = "%s";\n%s m;\n' % (m, form))
        run = subprocess.run([TORVIK, "-nb", "-nj", "-b", prog], capture_output=True,
                             text=True, timeout=60, cwd=SCRATCH)
        want = []
        for i, m in enumerate(messages):
            line = 2 * i + 2
            for start in range(0, len(m), PIECE):
                piece = m[start:start + PIECE]
                want.append(("error : " if is_error else "") + piece)
                if at and is_error:
                    want.append("\t%s, line %d" % (prog, line))
        got = [l for l in run.stderr.split("\n") if l]
        ok = run.returncode == 0 and got == want
        failed += not ok
        print(("ok " if ok else "FAIL ") + form)
        if not ok:
            for k, (g, w) in enumerate(zip(got, want)):
                if g != w:
                    print("  entry %d: got %d characters, wanted %d" % (k, len(g), len(w)))
                    break
            if len(got) != len(want):
                print("  %d entries, wanted %d" % (len(got), len(want)))
    sys.exit(1 if failed else 0)


main()
