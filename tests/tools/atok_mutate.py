#!/usr/bin/env python3
"""A seeded mutation loop over atok's command and data files: every run must
end with status 0 or 255, within its time, and (in the sanitizer build)
without a sanitizer report.

    atok_mutate.py ATOK [RUNS]
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

SEEDS = [
    ("input in.asc; output out; invar a $b #c[1:3];", b"1 x 2 3 4\n5,y,6,7,8\n. z .5 1e3 -2\n"),
    ("input in.asc; output out; outtyp I; invar delimit(,N) a b;", b"1,2,\n3,,\n"),
    ("input in.asc; output out; invar delimit(\\N) a b;", b"1\n\n3\n4"),
    ("input in.asc; output out; invar delimit(\\R) a b c; outvar c a;", b"1,2\n\n4,5,6\n"),
    ("input in.asc; output out; msym *; complex; invar a;", b"1 2 * 4 .I 6\n"),
    ("input in.asc; output out; outtyp F; invar record = 12 $(1,2) s #(*,4.2) v[2] (11,2) t;",
     b"ab1234567812cd8765432121\n"),
    ("input in.asc; output out; append; invar record=4 (1,4) a;", b"   1   2  ?1"),
    ("input in.asc; output out; nocheck; invar record=8 (1,8) a;", b"       1\r\n       2\r\n"),
]

BYTES = b" ,;\n\r\t@$#()[]:-*.\\0123456789eEINRxyz_\x00\xff"


def mutate(rng, data):
    data = bytearray(data)
    for _ in range(rng.randint(1, 6)):
        op = rng.randrange(4)
        at = rng.randrange(len(data) + 1)
        if op == 0 and data:
            del data[at % len(data)]
        elif op == 1:
            data[at:at] = bytes([rng.choice(BYTES)])
        elif op == 2 and data:
            data[at % len(data)] = rng.choice(BYTES)
        else:
            n = rng.randint(1, 8)
            start = rng.randrange(len(data) + 1)
            data[at:at] = data[start:start + n] * rng.randint(1, 3)
    return bytes(data)


def main():
    atok = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    rng = random.Random(20261227)
    failures = 0
    work = tempfile.mkdtemp(prefix="atok-mutate.")
    try:
        for i in range(runs):
            commands, data = rng.choice(SEEDS)
            commands = mutate(rng, commands.encode()) if rng.random() < 0.6 else commands.encode()
            data = mutate(rng, data) if rng.random() < 0.8 else data
            with open(os.path.join(work, "job.cmd"), "wb") as f:
                f.write(commands)
            with open(os.path.join(work, "in.asc"), "wb") as f:
                f.write(data)
            try:
                r = subprocess.run([atok, "job", "-noc"], cwd=work, capture_output=True, timeout=20)
            except subprocess.TimeoutExpired:
                print("run %d timed out: %r %r" % (i, commands, data))
                failures += 1
                continue
            err = r.stderr.decode("latin-1")
            if r.returncode not in (0, 255) or "Sanitizer" in err or "runtime error" in err:
                print("run %d ended with %d: %r %r\n%s" % (i, r.returncode, commands, data, err))
                failures += 1
            for name in os.listdir(work):
                if name.startswith("out_"):
                    print("run %d left the work file %s: %r %r" % (i, name, commands, data))
                    failures += 1
                    os.remove(os.path.join(work, name))
    finally:
        shutil.rmtree(work)
    print("%d passed, %d failed" % (runs - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
