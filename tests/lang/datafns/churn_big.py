#!/usr/bin/env python3
"""The archive churn of archive_churn.ov on big-endian archives: for each
seed a fresh big-endian archive from the independent writer make_archive.py
(its own variables stay in it), then the same seeded steps of updates,
packs, appends, element writes and saves; every variable must read back as
last stored, on both roads of the executer.

    churn_big.py TORVIK SCRATCH
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    with open(os.path.join(HERE, "archive_churn.ov")) as f:
        source = f.read()
    procs = source[:source.index("// The runs")]
    failures = 0
    for seed in (3, 4, 5):
        for decoded in ("1", "0"):
            archive = os.path.join(scratch, "big_%d_%s.oda" % (seed, decoded))
            subprocess.run([sys.executable, os.path.join(HERE, "make_archive.py"), archive, "--big"],
                           check=True)
            prog = os.path.join(scratch, "churn_big_%d.ov" % seed)
            with open(prog, "w") as f:
                f.write(procs)
                f.write("mv1 = 0; mv2 = 0; mv3 = 0; mv4 = 0; mv5 = 0;\n")
                f.write("v1 = 0; v2 = 0; v3 = 0; v4 = 0; v5 = 0;\n")
                f.write('print churn("%s", %d, 250, 0);\n' % (archive, seed * 104729))
                f.write('print odagetnames("%s")\';\n' % archive)
            env = dict(os.environ, ORVIK_DECODED=decoded)
            r = subprocess.run([torvik, "-nb", "-b", prog], capture_output=True, text=True,
                               env=env, cwd=scratch, timeout=120)
            got = r.stdout.split()
            want = ["0.0000000", "m", "z", "s", "sa", "sa4", "arr", "sp", "e",
                    "v1", "v2", "v3", "v4", "v5"]
            if got != want:
                failures += 1
                print("seed %d decoded=%s: %r%s" % (seed, decoded, r.stdout, r.stderr[-400:]))
    print("%d failing runs" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
