#!/usr/bin/python3
# Writes the expected outputs (NAME.out) of the mathematical functions'
# language tests from independent references: Python's math module (glibc's
# libm) for the real functions, cmath and NumPy for the complex ones and the
# norms. Run it from this folder with Debian's python3 after changing a
# table; the .out files are checked in.
import cmath
import math
import sys

import numpy as np


def num(x, w, p):
    """One real field as the engine prints it under format /rd w,p."""
    if isinstance(x, complex):
        raise TypeError(x)
    if math.isnan(x):
        return ".".rjust(w)
    if math.isinf(x):
        return ("+INF" if x > 0 else "-INF").rjust(w)
    if x == 0:
        x = 0.0
    return "%*.*f" % (w, p, x)


def field(z, w, p, complex_value):
    if not complex_value:
        return num(z.real if isinstance(z, complex) else z, w, p)
    z = complex(z)
    if z.imag == 0:
        return num(z.real, w, p) + " " * (w + 4)
    sign = "-" if z.imag < 0 else "+"
    return num(z.real, w, p) + " " + sign + " " + num(abs(z.imag), w, p) + "i"


class Out:
    def __init__(self):
        self.lines = []
        self.w, self.p = 22, 16

    def fmt(self, w, p):
        self.w, self.p = w, p

    def text(self, s):
        self.lines.append(s)

    def row(self, values, complex_value=False):
        self.lines.append("".join(field(v, self.w, self.p, complex_value) + " " for v in values))

    def matrix(self, rows, complex_value=False):
        if len(rows) > 1:
            self.lines.append("")
        for r in rows:
            self.row(r, complex_value)

    def write(self, name):
        with open(name + ".out", "w") as f:
            f.write("\n".join(self.lines) + "\n")


def elementary():
    o = Out()
    xs = [-2.5, -0.5, 0.0, 0.3, 1.0, 2.5, 10.0]
    for f in (math.sin, math.cos, math.tan, math.atan, math.exp):
        o.row([f(x) for x in xs])
    m = [[1.0, -2.0], [0.5, 3.0]]
    for f in (math.sin, math.exp):
        o.matrix([[f(x) for x in r] for r in m])
    # Rounding: halves go up in round; trunc toward zero.
    rs = [-2.5, -1.5, -0.5, 0.5, 1.5, 2.5, -0.7, 2.7]
    o.row([math.floor(x + 0.5) for x in rs])
    o.row([math.trunc(x) for x in rs])
    o.row([math.floor(x) for x in rs])
    o.row([math.ceil(x) for x in rs])
    o.row([math.trunc(x) for x in rs])  # fix
    o.row([math.floor(x) for x in rs])  # int
    o.row([math.floor(x + 0.5) for x in rs])  # cint
    o.write("elementary")


def elementary_complex():
    o = Out()
    o.fmt(20, 12)
    zs = [1 + 2j, -0.5 + 0.25j, 2 - 1j]
    for f in (cmath.sin, cmath.cos, cmath.tan, cmath.atan, cmath.exp):
        o.row([f(z) for z in zs], True)
    # Rounding touches the real parts only.
    o.row([complex(math.floor(z.real), z.imag) for z in [1.5 + 2.5j, -1.5 - 2.5j]], True)
    o.row([complex(math.floor(z.real + 0.5), z.imag) for z in [1.5 + 2.5j, -1.5 - 2.5j]], True)
    o.row([complex(math.ceil(z.real), z.imag) for z in [1.5 + 2.5j, -1.5 - 2.5j]], True)
    o.row([complex(math.trunc(z.real), z.imag) for z in [1.5 + 2.5j, -1.5 - 2.5j]], True)
    o.write("elementary_complex")


def blocks():
    o = Out()
    for n in (34, 35):
        xs = [0.25 * k - 4 for k in range(n)]
        o.row([math.exp(x) for x in xs])
        ys = [0.5 + 0.75 * k for k in range(n)]
        o.row([math.log(y) for y in ys])
        o.row([math.log10(y) for y in ys])
    o.write("blocks")


def logs():
    o = Out()
    o.row([math.log(x) for x in [0.5, 1.0, 2.0, 10.0]])
    o.row([math.log10(x) for x in [0.5, 1.0, 2.0, 1000.0]])
    o.row([math.sqrt(x) for x in [0.0, 2.0, 9.0, 1e10]])
    o.row([-math.inf, math.inf, math.nan])
    o.fmt(20, 12)
    o.row([cmath.log(-1)], True)
    o.row([complex(math.log10(100), math.pi / math.log(10))], True)
    o.row([cmath.sqrt(-4)], True)
    o.row([complex(-math.inf, math.pi)], True)
    o.row([2, 3j], True)
    o.row([np.log(z) for z in [1 + 1j, -2 - 3j]], True)
    o.row([np.log10(z) for z in [1 + 1j, -2 - 3j]], True)
    o.row([np.sqrt(z) for z in [3 + 4j, -3 - 4j, -4 + 0j]], True)
    o.row([math.log(2), complex(math.log(3), math.pi)], True)
    o.text(num(-0.0, 20, 12) + " ")
    o.write("logs")


def arcs():
    o = Out()
    o.fmt(20, 12)
    o.row([math.asin(x) for x in [-1, -0.5, 0, 0.5, 1]])
    o.row([math.acos(x) for x in [-1, -0.5, 0, 0.5, 1]])
    o.row([complex(math.pi / 2, -math.acosh(2))], True)
    o.row([complex(-math.pi / 2, math.acosh(2))], True)
    o.row([complex(0, -math.acosh(2))], True)
    o.row([complex(math.pi, math.acosh(2))], True)
    o.row([cmath.asin(2 + 0j)], True)
    o.row([math.asin(0.5), complex(math.pi / 2, -math.acosh(2))], True)
    o.row([cmath.asin(z) for z in [1 + 2j, -0.5 - 0.25j]], True)
    o.row([cmath.acos(z) for z in [1 + 2j, -0.5 - 0.25j]], True)
    o.write("arcs")


def norms():
    o = Out()
    o.fmt(22, 12)
    a = np.array([[1.0, 2.0], [3.0, 4.0]])
    b = np.array([[1.0, -2.0, 3.0], [-4.0, 5.0, -6.5]])
    for m in (a, b):
        o.row([np.linalg.norm(m, 1), np.linalg.norm(m, np.inf), np.linalg.norm(m, "fro"),
               np.linalg.norm(m, 2), np.linalg.norm(m, "nuc")])
    v = np.array([3.0, 4.0])
    o.row([np.linalg.norm(v), np.linalg.norm(v, 1), np.linalg.norm(v, np.inf),
           np.linalg.norm(v, -np.inf), np.linalg.norm(v, 3)])
    w = np.array([-1.0, 2.0])
    o.row([np.linalg.norm(w, 3.5), np.linalg.norm(np.array([-8.0, 1.0]), 0.5)])
    for n in (40, 41):
        x = np.array([(-1.0) ** k * (0.5 + k) for k in range(n)])
        o.row([np.linalg.norm(x), np.linalg.norm(x, 1), np.linalg.norm(x, 2.5)])
    o.row([3.0, 3.0, math.nan, math.nan, math.nan])
    o.row([np.linalg.norm(b, 1), np.linalg.norm(b, np.inf)])
    o.row([1.0])
    o.write("norm")


def atan2_fmod():
    o = Out()
    o.row([math.atan2(1, -1), math.atan2(0, -1), math.atan2(-0.0, -1)])
    y = [1.0, -2.0, 0.5]
    x = [1.0, -1.0, 2.0, -0.5]
    o.matrix([[math.atan2(a, b) for b in x] for a in y])
    m = [[1.0, 2.0, 3.0], [-1.0, -2.0, -3.0]]
    o.matrix([[math.atan2(v, c) for v in r] for r, c in zip(m, [2.0, -2.0])])
    o.matrix([[math.atan2(v, c) for v, c in zip(r, [1.0, -1.0, 0.0])] for r in m])
    o.row([math.atan2(2, 1), math.atan2(2, -1), math.atan2(1, -2), math.atan2(-1, -2)])
    o.row([math.fmod(7.5, 2), math.fmod(-7, 3), math.fmod(7, -3), math.nan])
    o.matrix([[math.fmod(a, b) for b in [2.5, -3.0]] for a in [10.0, -11.0, 12.5]])
    o.row([math.fmod(-7.25, 2), math.fmod(-7.25, 3), math.fmod(7.25, 2), math.fmod(-7.25, 2)])
    # A complex first operand stays complex; a complex divisor acts by its
    # real part.
    o.row([1 + 0j], True)
    o.row([1 + 0j], True)
    o.row([2.0])
    o.write("atan2_fmod")


def parts():
    o = Out()
    o.fmt(10, 4)
    z = [[3 + 4j, -1 - 2j], [0.5, 0]]
    o.matrix([[v.conjugate() if isinstance(v, complex) else v for v in r] for r in z], True)
    o.matrix([[complex(v).real for v in r] for r in z])
    o.matrix([[complex(v).imag for v in r] for r in z])
    o.matrix([[abs(v) for v in r] for r in z])
    o.row([3.0])
    o.row([4.0])
    o.text("text")
    o.row([0.0, 2.0, math.nan])
    o.matrix([[0.0, 0.0], [0.0, 0.0]])
    o.matrix(z, True)
    o.write("parts")


def arrays():
    o = Out()
    o.fmt(10, 4)
    o.matrix([[2.0], [1.0], [2.0]])
    o.row([math.exp(0.5)] * 2)
    o.matrix([[2.0], [2.0]])
    o.matrix([[2j, 2j], [2j, 2j]], True)
    o.matrix([[2.0], [2.0]])
    o.row([0.0] * 5)
    o.row([1.0, -4.0, 9.0])
    o.row([1.0, 2j, 3.0], True)
    o.row([0.5, 2.0])
    o.matrix([[2.0], [3.0], [4.0]])
    o.matrix([[2.0], [2.0]])
    o.write("arrays")


def bessel():
    import mpmath as mp
    o = Out()
    o.fmt(14, 6)
    orders = [0, 1, 2]
    xs = [0.5, 1, 2.5, 10]
    for f in (mp.besselj, mp.bessely, mp.besselk):
        o.matrix([[float(f(n, x)) for n in orders] for x in xs])
    o.row([float(mp.besselj(2, 3)), float(mp.besselj(0, 3)), float(mp.besselj(5, -3))])
    o.row([-math.inf, -math.inf, math.inf, math.inf])
    o.row([float(mp.besselk(2, 1.5))] * 2)
    o.row([math.nan, math.nan])
    o.matrix([[float(mp.besselj(1, v)) for v in r] for r in [[1, 2], [3, 4]]])
    o.matrix([[1.0, 2.0], [3.0, 4.0]])
    o.matrix([[2.0], [2.0]])
    o.write("bessel")


for name, f in list(globals().items()):
    if callable(f) and f.__module__ == "__main__" and name not in ("num", "field", "Out"):
        if len(sys.argv) < 2 or name in sys.argv[1:]:
            f()
