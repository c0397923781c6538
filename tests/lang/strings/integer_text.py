#!/usr/bin/env python3
"""Writes integer_text.out: what integer_text.ov must print, from Python's %
formatting (C's printf of the same formats) with the engine's rules around
it: ntos is %.*g, ftos of a zero prints no sign, sprintf's integer
conversions print the exact integral part of the number (truncated toward
zero; h and hh keep its low 16 and 8 bits), with the sign for every base, and
special values print as "+INF", "-INF", "+DEN" and the missing-value text
"." (also the quiet NaN of inf - inf)."""
import pathlib

values = [0.0, -0.0, 1, -1, 7, -42, 99999, 999999, 1000000, 123456, -123456, 1234567,
          0.5, -0.5, 2.5, -2.5, 123456.5, 999999.5, 1e-5, 1e-300, 999999999999999,
          1e15, 9007199254740992, 9007199254740994, 9223372036854774784,
          -9223372036854775808, 9223372036854775808, 1e19, -1e19, 18446744073709551616,
          18446744073709555712, 1e21, -1e21, 1.7976931348623157e308]
values = [float(x) for x in values]
out = []


def wrap(n, bits):
    half = 1 << (bits - 1)
    return (n + half) % (1 << bits) - half


def signed(n, spec):
    """An integer in base 8 or 16 (or 2) with the sign in front of its magnitude."""
    return ("-" if n < 0 else "") + format(abs(n), spec)


def ftos(x, fmt, w, p):
    return fmt.replace("*.*l", "*.*") % (w, p, 0.0 if x == 0 else x)


for x in values:
    n = int(x)
    out.append("|".join("%.*g" % (p, x) for p in (6, 1, 3, 15)))
    out.append(ftos(x, "%*.*lf", 1, 0) + "|" + ftos(x, "[%*.*f]", 9, 2) + "|"
               + ftos(x, "%-*.*g|", 9, 6) + ftos(x, "%*.*G", 1, 15))
    fields = ["%d", "%i", "%d", "%d", "%5d", "%-5d", "%05d", "%+d", "% d", "%.3d", "%+08d",
              "%-+6d"]
    out.append("".join((f % n) + "|" for f in fields))
    out.append("[%d] [%s] [%s] [%s] [%d] [%d] [%d]" % (
        n, signed(n, "x"), ("-" if n < 0 else "") + "0X" + format(abs(n), "X") if n else "0",
        ("-" if n < 0 else "") + format(abs(n), "o"), wrap(n, 16), wrap(n, 8), n))
out.append("n=%d;" % 1000000 + "%d%%" % -17 + "+DEN")
for text in (".", "+INF", "-INF", "."):
    out.append(text + "|" + "%s|%5s|%-5s|%s" % (text, text, text, text))
out.append("%s|%030d|%-30d|%40s|" % (format(2**70, "b"), int(1e25), int(-1e25),
                                       signed(int(-1e30), "x")))
# A conversion prints every column of its row, nothing between them.
out.append("%d" % int(1e20) + " " + "".join("%d" % int(x) for x in (1e19, 5, -1e19)) + ",")
pathlib.Path(__file__).with_name("integer_text.out").write_text("\n".join(out) + "\n")
