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
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shapes"))
from roads import timed_done_sweep  # noqa: E402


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



def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    rounds, failed = timed_done_sweep(torvik, scratch, "cdf", 275, lambda rnd: program(rnd, 300))
    print("%d programs of %d cases, %d failed" % (rounds, 300 * len(FUNCTIONS), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
