#!/usr/bin/env python3
"""Complex arithmetic with operands near the ends of the double range, against
references that cannot overflow: mpmath at 200 bits for the quotients of
"./" and "/", the products of ".*", abs and sqrt; NumPy's eigenvalues of the
matrix scaled by a power of two (exact) and scaled back for eig. A result
that is itself an ordinary number must not come back as a missing value,
an infinity, zero or an error because a square, a product or a sum on the
way left the range.

Quotients and products are held to a normwise bound (each part within 1e-13
of the exact complex value's modulus; for products, of the product of the
moduli), abs and sqrt to 1e-13 relative, eigenvalues to 1e-8 of the largest.
Seeded (ORVIK_SWEEP_SEED, default 305); every case runs in one program,
with trapping on so that a failed eigenvalue run gives missing values.

Usage: complex_range_sweep.py TORVIK SCRATCH"""
import math
import os
import random
import sys

import mpmath
import numpy as np

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from empty_operand_sweep import session  # noqa: E402

mpmath.mp.prec = 200
EXPONENTS = list(range(-305, 306, 25)) + [-305, -300, -200, 200, 300, 305]


def lit(v):
    return repr(float(v))


def cplx(z):
    return "complex(%s, %s)" % (lit(z.real), lit(z.imag))


def cmat(m):
    rows = lambda part: "{ " + ", ".join(" ".join(lit(v) for v in r) for r in part) + " }"
    return "complex(%s, %s)" % (rows(m.real), rows(m.imag))


def mp(z):
    return mpmath.mpc(float(z.real), float(z.imag))


def draw(rng, e):
    """A complex number whose parts are about 10**e, one part at times far
    smaller than the other."""
    re_ = rng.uniform(1, 9.9) * 10.0 ** e * rng.choice((1, -1))
    f = max(e - rng.choice((0, 0, 0, 3, 40)), -305)
    im_ = rng.uniform(1, 9.9) * 10.0 ** f * rng.choice((1, -1))
    if rng.random() < 0.5:
        re_, im_ = im_, re_
    return complex(re_, im_)


def in_range(e):
    return -290 <= e <= 290


def make_cases(rng):
    cases = []  # (expression, reference values, kind, scale of each value)
    for ex in EXPONENTS:
        ey = rng.choice([e for e in EXPONENTS if in_range(ex - e)])
        x, y = draw(rng, ex), draw(rng, ey)
        q = mp(x) / mp(y)
        cases.append(("%s ./ %s" % (cplx(x), cplx(y)), [q], "norm", [abs(q)]))
        cases.append(("%s / %s" % (cplx(x), cplx(y)), [q], "norm", [abs(q)]))
        r = float(x.real)
        qr = mpmath.mpf(r) / mp(y)
        cases.append(("%s ./ %s" % (lit(r), cplx(y)), [qr], "norm", [abs(qr)]))
        s = float(y.real)
        qs = mp(x) / mpmath.mpf(s)
        cases.append(("%s ./ %s" % (cplx(x), lit(s)), [qs], "norm", [abs(qs)]))
        # Same-shape, matrix-by-one-element and one-element-by-matrix forms.
        xs = np.array([[draw(rng, ex) for _ in range(2)] for _ in range(2)])
        ys = np.array([[draw(rng, ey) for _ in range(2)] for _ in range(2)])
        qv = [mp(a) / mp(b) for a, b in zip(xs.flat, ys.flat)]
        cases.append(("%s ./ %s" % (cmat(xs), cmat(ys)), qv, "norm", [abs(v) for v in qv]))
        qv = [mp(a) / mp(y) for a in xs.flat]
        cases.append(("%s ./ %s" % (cmat(xs), cplx(y)), qv, "norm", [abs(v) for v in qv]))
        qv = [mp(x) / mp(b) for b in ys.flat]
        cases.append(("%s ./ %s" % (cplx(x), cmat(ys)), qv, "norm", [abs(v) for v in qv]))
        # Products whose value is in range (one part may overflow on the way
        # only if the other cancels it).
        ez = rng.choice([e for e in EXPONENTS if in_range(ex + e)])
        z = draw(rng, ez)
        p = mp(x) * mp(z)
        cases.append(("%s .* %s" % (cplx(x), cplx(z)), [p], "norm", [abs(mp(x)) * abs(mp(z))]))
        # Two factors that overflow each product of the real part while
        # the real part itself stays in range: (u + u i) .* (w + w (1 + t) i).
        if ex >= 150:
            u, w = 10.0 ** ex * rng.uniform(1, 2), 10.0 ** (310 - ex) * rng.uniform(1, 5)
            t = rng.choice((1e-6, 1e-9, -1e-7))
            f1, f2 = complex(u, u), complex(w, w * (1 + t))
            p = mp(f1) * mp(f2)
            cases.append(("real(%s .* %s)" % (cplx(f1), cplx(f2)), [p.real], "norm",
                          [abs(mp(f1)) * abs(mp(f2))]))
        a = abs(mp(x))
        cases.append(("abs(%s)" % cplx(x), [a], "rel", [a]))
        sq = mpmath.sqrt(mp(x))
        cases.append(("sqrt(%s)" % cplx(x), [sq], "norm", [abs(sq)]))
        for n in (2, 3):
            m = np.array([[draw(rng, ex) for _ in range(n)] for _ in range(n)])
            k = math.frexp(float(np.max(np.abs(np.concatenate([m.real, m.imag])))))[1]
            ref = np.linalg.eigvals(np.ldexp(m.real, -k) + 1j * np.ldexp(m.imag, -k))
            ref = [complex(math.ldexp(v.real, k), math.ldexp(v.imag, k)) for v in ref]
            top = max(abs(v) for v in ref)
            cases.append(("eig(%s)" % cmat(m), ref, "eig", [top] * n))
    return cases


def number(text):
    t = text.replace("+INF", "inf").replace("-INF", "-inf")
    if t in ("+DEN", "-DEN"):
        return 0.0
    try:
        return float(t)
    except ValueError:
        return float("nan")  # a missing value


def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    rng = random.Random(int(os.environ.get("ORVIK_SWEEP_SEED", "305")))
    cases = make_cases(rng)
    commands = ["r = vecr(%s); print real(r)~imag(r);" % expr for expr, _, _, _ in cases]
    out = session(torvik, commands, True, scratch, timeout=120,
                  preamble=["trap 1;", "format /re 25,16;"])
    got = {i: [number(t) for line in lines for t in line.split()]
           for i, lines in out.items() if i is not None}
    failures = 0
    for i, (expr, ref, kind, scale) in enumerate(cases):
        vals = got.get(i, [])
        ok = len(vals) == 2 * len(ref) and all(math.isfinite(v) for v in vals)
        if ok:
            values = [complex(vals[2 * j], vals[2 * j + 1]) for j in range(len(ref))]
            if kind == "eig":
                left = [complex(v) for v in ref]
                for v in values:
                    j = min(range(len(left)), key=lambda j: abs(left[j] - v))
                    ok = ok and abs(left[j] - v) <= 1e-8 * scale[0]
                    left.pop(j)
            else:
                for v, r, s in zip(values, ref, scale):
                    r = complex(r)
                    tol = 1e-13 * float(s)
                    if kind == "rel":
                        ok = ok and abs(v.real - r.real) <= tol
                    else:
                        ok = ok and abs(v.real - r.real) <= tol and abs(v.imag - r.imag) <= tol
        if not ok:
            failures += 1
            if failures <= int(os.environ.get("ORVIK_SWEEP_SHOW", "20")):
                print("%s\n  got %r\n  expected %r" % (expr[:150], vals, [complex(r) for r in ref]))
    print("%d cases, %d differ" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
