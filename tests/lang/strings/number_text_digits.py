#!/usr/bin/env python3
"""Writes number_text_digits.out: what number_text_digits.ov must print, from
Python's own % formatting (correctly rounded, ties to even, as C's printf)
with the engine's rules around it: ftos prints a zero of either sign as +0
(signed zeros on, the configuration's default, so no sign is blanked);
special values print as "+INF", "-INF", "+DEN" and the missing-value text "."
in the field's width; ntos is %.*g; sprintf's formatter gives -0.0 no sign,
prints the exact integral part for %d and lays out its own fields."""
import math
import pathlib

values = [0.0, -0.0, 1.0, -1.0, 7.0, 42.0, 1e6, 123456789.0, 0.5, 1.5, 2.5, -2.5, 3.5, 0.125,
          0.375, -0.625, 1234.5, 1000000000000000.5, 4503599627370495.5, 2.675, 1.005,
          9.995, 0.1, 1 / 3, -2 / 3, 999999.5, 0.0001, -0.0001, 1e-7, 1e15, 1e16,
          1e21, 1.7976931348623157e308, 2.2250738585072014e-308, 5e-324, math.inf, -math.inf,
          math.nan]
formats = ["[%*.*lf]", "[%-*.*f]", "[%+*.*e]", "[%*.*E]", "[% *.*g]", "[%-+*.*G]"]
widths = [1, 9, 14]
precisions = [0, 2, 6]
out = []


def special(x):
    if math.isnan(x):
        return "."
    if math.isinf(x):
        return "+INF" if x > 0 else "-INF"
    if x != 0 and abs(x) < 2.2250738585072014e-308:
        return "+DEN" if x > 0 else "-DEN"
    return None


def ftos(x, fmt, w, p):
    start = fmt.index("%")
    end = start + 1
    while fmt[end] in "-+ 0":
        end += 1
    flags = fmt[start + 1:end]
    spec = fmt[end:].replace("l", "", 1)
    letter = spec[3]
    prefix, suffix = fmt[:start], fmt[end + 4 + (1 if "l" in fmt[end:end + 5] else 0):]
    s = special(x)
    if s is not None:
        field = ("%-*s" if "-" in flags else "%*s") % (w, s)
    else:
        field = ("%" + flags + "*.*" + letter) % (w, p, 0.0 if x == 0 else x)
    return prefix + field + suffix


def ntos(x, p=6):
    s = special(x)
    return s if s is not None else "%.*g" % (p, x)


def float_field(x, conv, flags, width, precision):
    """The formatter's floating-point field: digits of |x|, then its own signs and padding."""
    text = "%.*{}".format(conv) % (precision, abs(x))
    if len(text) > 63:
        text = "%.*{}".format("G" if conv.isupper() else "g") % (precision, abs(x))
    sign = "-" if x < 0 else "+" if "+" in flags else " " if " " in flags else ""
    if "0" in flags and "-" not in flags and width:
        text = text.rjust(width - (1 if sign else 0), "0")
    text = sign + text
    return text.ljust(width) if "-" in flags else text.rjust(width)


def sprintf_row(x):
    parts = ["%d" % int(x),
             float_field(x, "f", "", 5, 1),
             float_field(x, "e", "-+", 12, 3),
             float_field(x, "f", "0", 12, 4),
             float_field(x, "g", " ", 0, 6),
             float_field(x, "g", "", 0, 15),
             float_field(x, "f", "", 0, 0)]
    return "|".join(parts) + "|"


for x in values:
    for f in formats:
        out.append("".join(ftos(x, f, w, p) for w, p in zip(widths, precisions)))
    out.append(ftos(x, "[%0*.*f]", 12, 3) + ftos(x, "[%*.*lf]", 1, 17))
    out.append(ntos(x) + "|" + ntos(x, 1) + "|" + ntos(x, 15))
for x in values[:-4]:
    out.append(sprintf_row(x))
out.append(ftos(2.5, "[%*.*f]", 1, 0) + ftos(1234567.125, "[%-*.*e]", 30, 20))
pathlib.Path(__file__).with_name("number_text_digits.out").write_text("\n".join(out) + "\n")
