#!/usr/bin/env python3
"""Mutation loop over real compiled program files, for the sanitizer build.

Each round copies a seed (tests/unit/compiled/seeds/*.ocg), overwrites one
to three bytes (in the code, or anywhere after the header), puts the byte
sum over the name table and the code right, and runs the file with
`torvik -b` in a scratch folder (`run FILE;` in a driver program). A round
passes when its standard error holds no sanitizer report and torvik was
not killed by a signal; the program may print anything or end with an
engine error. A round that runs past the time limit (a mutated constant can
make a loop count to 10^9) is counted apart. Rounds that fail are kept in
the output folder with the report.

    mutation_loop.py TORVIK ROUNDS OUTPUT_FOLDER [SEED]
"""
import glob
import os
import random
import struct
import subprocess
import sys
import tempfile

torvik, rounds, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 29)
here = os.path.dirname(os.path.abspath(__file__))
seeds = sorted(glob.glob(os.path.join(here, "seeds", "*.ocg")))
os.makedirs(out, exist_ok=True)
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=0",
           UBSAN_OPTIONS="print_stacktrace=1")


def fix_sum(data):
    count, names = struct.unpack_from("<II", data, 52)
    size, code = struct.unpack_from("<II", data, 64)
    total = sum(data[names:names + 48 * count]) + sum(data[code:code + size])
    struct.pack_into("<I", data, 100, total & 0xFFFFFFFF)


failures = 0
loaded = 0
slow = 0
with tempfile.TemporaryDirectory(prefix="orvik_mutation_") as scratch:
    driver = os.path.join(scratch, "driver.ov")
    with open(driver, "w") as f:
        f.write("run mutated.ocg;\n")
    for i in range(rounds):
        seed = seeds[i % len(seeds)]
        data = bytearray(open(seed, "rb").read())
        size, code = struct.unpack_from("<II", data, 64)
        for _ in range(rng.randint(1, 3)):
            if i % 2 == 0 and size:
                at = code + rng.randrange(size)
            else:
                at = 128 + rng.randrange(len(data) - 128)
            data[at] = rng.randrange(256)
        fix_sum(data)
        with open(os.path.join(scratch, "mutated.ocg"), "wb") as f:
            f.write(data)
        try:
            r = subprocess.run([torvik, "-nb", "-b", driver], cwd=scratch, env=env,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
            err = r.stderr.decode(errors="replace")
            bad = "Sanitizer" in err or "runtime error:" in err or r.returncode < 0
            if "G0302" not in err and "G0007" not in err and "G0018" not in err:
                loaded += 1
        except subprocess.TimeoutExpired:
            slow += 1
            continue
        if bad:
            failures += 1
            name = os.path.join(out, "failure_%04d" % i)
            with open(name + ".ocg", "wb") as f:
                f.write(data)
            with open(name + ".txt", "w") as f:
                f.write(err)
print("%d rounds, %d ran past the loader, %d past the time limit, %d failures"
      % (rounds, loaded, slow, failures))
sys.exit(1 if failures else 0)
