#!/usr/bin/env python3
"""Distribution functions at generated arguments: every probability lies in
[0, 1]. Each round draws a few hundred argument sets per function from a
seed (ORVIK_SWEEP_SEED, default 275) over the ranges where the kernels
switch methods (series, mixtures, asymptotic forms) and where the tails are
far, and one program prints, per function, the arguments of every result
that is above 1 or below 0 (missing results are passed over). The program
runs on the decoded runner and on the words (ORVIK_DECODED=0) and must
print only "done" on both. Rounds run until ORVIK_SWEEP_SECONDS (default
3) have passed, at least one.

Usage: cdf_range_sweep.py TORVIK SCRATCH"""
import os
import random
import subprocess
import sys
import time


def u(rnd, a, b):
    return rnd.uniform(a, b)


# Each entry: the function and a generator of one argument set.
FUNCTIONS = {
    "cdfchinc": lambda r: (r.choice([u(r, 0, 50), u(r, 0, 3000), u(r, 1000, 1500)]),
                           r.choice([u(r, 0.5, 20), r.randint(1, 400)]),
                           r.choice([u(r, 0, 5), u(r, 0, 60)])),
    "cdftnc": lambda r: (r.choice([u(r, -20, 20), u(r, -200, 200)]),
                         r.choice([u(r, 0.5, 20), u(r, 1, 1000)]),
                         r.choice([u(r, -10, 10), u(r, -40, 40)])),
    "cdffnc": lambda r: (r.choice([u(r, 0, 10), u(r, 0, 1000)]),
                         r.choice([u(r, 0.5, 20), u(r, 1, 500)]),
                         r.choice([u(r, 0.5, 20), u(r, 1, 500)]),
                         r.choice([u(r, 0, 5), u(r, 0, 40)])),
    "cdfbeta": lambda r: (u(r, 0, 1), r.choice([u(r, 0.01, 5), u(r, 1, 5000)]),
                          r.choice([u(r, 0.01, 5), u(r, 1, 5000)])),
    "cdfgam": lambda r: (r.choice([u(r, 0.01, 5), u(r, 1, 5000)]),
                         r.choice([u(r, 0, 10), u(r, 0, 6000)])),
    "cdfchic": lambda r: (r.choice([u(r, 0, 50), u(r, 0, 3000)]),
                          r.choice([u(r, 0.5, 20), u(r, 1, 3000)])),
    "cdfpoisson": lambda r: (r.choice([u(r, 0, 50), u(r, 0, 3000)]),
                             r.choice([u(r, 0.1, 20), u(r, 1, 3000)])),
    "cdfbinomial": lambda r: (r.choice([u(r, 0, 50), u(r, 0, 3000)]),
                              r.choice([r.randint(1, 60), r.randint(100, 3000)]),
                              u(r, 0.001, 0.999)),
    "cdfnegbinomial": lambda r: (r.choice([u(r, 0, 50), u(r, 0, 3000)]),
                                 r.choice([u(r, 0.5, 20), u(r, 1, 300)]), u(r, 0.001, 0.999)),
    "cdfn": lambda r: (u(r, -40, 40),),
    "cdfnc": lambda r: (u(r, -40, 40),),
    "cdftc": lambda r: (r.choice([u(r, -20, 20), u(r, -200, 200)]),
                        r.choice([u(r, 0.5, 20), u(r, 1, 1e6)])),
    "cdffc": lambda r: (r.choice([u(r, 0, 10), u(r, 0, 1000)]),
                        r.choice([u(r, 0.5, 20), u(r, 1, 500)]),
                        r.choice([u(r, 0.5, 20), u(r, 1, 500)])),
    "cdflaplace": lambda r: (u(r, -50, 50), u(r, -5, 5), u(r, 0.1, 5)),
    "cdfbvn": lambda r: (u(r, -10, 10), u(r, -10, 10), u(r, -1, 1)),
}

CHECK = """proc (0) = chk(nm, p, args);
    local bad;
    bad = (p .> 1) .or (p .< 0);
    if sumc(vec(missrv(bad, 0))) > 0;
        print nm "OUTSIDE [0, 1]:"; print selif(p ~ args, missrv(bad, 0));
    endif;
endp;
"""


def program(rnd, count):
    lines = [CHECK]
    for name, gen in FUNCTIONS.items():
        sets = [gen(rnd) for _ in range(count)]
        cols = []
        for k in range(len(sets[0])):
            cols.append("{ %s }" % ", ".join("%.17g" % s[k] for s in sets))
        for k, c in enumerate(cols):
            lines.append("a%d = %s;" % (k, c))
        args = ", ".join("a%d" % k for k in range(len(cols)))
        lines.append('chk("%s", %s(%s), %s);' % (name, name, args,
                                                  " ~ ".join("a%d" % k for k in range(len(cols)))))
    lines.append('print "done";')
    return "\n".join(lines) + "\n"


def run(torvik, path, words):
    env = dict(os.environ)
    env.pop("ORVIK_DECODED", None)
    if words:
        env["ORVIK_DECODED"] = "0"
    p = subprocess.run([torvik, "-nb", "-b", path], capture_output=True, text=True, env=env,
                       cwd=os.path.dirname(path), stdin=subprocess.DEVNULL, timeout=120)
    return [l for l in p.stdout.splitlines() if l.strip()], p.stderr


def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    seed = int(os.environ.get("ORVIK_SWEEP_SEED", "275"))
    seconds = float(os.environ.get("ORVIK_SWEEP_SECONDS", "3"))
    start, rounds, failed = time.time(), 0, 0
    while rounds < 1 or time.time() - start < seconds:
        rnd = random.Random(seed + rounds)
        path = os.path.join(scratch, "cdf_%d.ov" % (seed + rounds))
        with open(path, "w") as f:
            f.write(program(rnd, 300))
        for words in (False, True):
            out, err = run(torvik, path, words)
            if out != ["done"]:
                failed += 1
                print("%s (%s):" % (path, "words" if words else "decoded"))
                print("\n".join(out[:20]), err[:400])
        if not failed:
            os.remove(path)
        rounds += 1
    print("%d programs of %d cases, %d failed" % (rounds, 300 * len(FUNCTIONS), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
