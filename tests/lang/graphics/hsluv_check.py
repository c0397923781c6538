#!/usr/bin/env python3
"""Checks getHSLuvPalette by the defining properties of HSLuv, computed here
independently of the engine: each colour, converted back from sRGB to CIE
LCh(uv) (D65), must have the lightness 99 l, the hue 359 h (h the colour's
share of the circle plus the hue argument) and a chroma of 0.99 s times the
largest chroma that stays inside the sRGB cube for that lightness and hue,
found here by bisection. The colours are rounded to 8 bits, so the checks
allow for that rounding.

Usage: hsluv_check.py TORVIK SCRATCH"""
import math
import os
import subprocess
import sys

CASES = [(6, 0.01, 0.9, 0.65), (5, 0.3, 0.5, 0.4), (4, 0.0, 1.0, 0.7), (3, 0.75, 0.2, 0.85)]

# sRGB (D65) to CIE XYZ and back.
M = [[0.41239079926595, 0.35758433938387, 0.18048078840183],
     [0.21263900587151, 0.71516867876775, 0.072192315360733],
     [0.019330818715591, 0.11919477979462, 0.95053215224966]]
MINV = [[3.240969941904521, -1.537383177570093, -0.498610760293],
        [-0.96924363628087, 1.87596750150772, 0.041555057407175],
        [0.055630079696993, -0.20397695888897, 1.056971514242878]]
REF_U, REF_V = 0.19783000664283, 0.46831999493879
KAPPA, EPSILON = 24389 / 27, 216 / 24389


def to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def lch_of_rgb(rgb):
    lin = [to_linear(c) for c in rgb]
    x, y, z = (sum(M[i][j] * lin[j] for j in range(3)) for i in range(3))
    L = 116 * y ** (1 / 3) - 16 if y > EPSILON else KAPPA * y
    d = x + 15 * y + 3 * z
    u = 13 * L * (4 * x / d - REF_U)
    v = 13 * L * (9 * y / d - REF_V)
    return L, math.hypot(u, v), math.degrees(math.atan2(v, u)) % 360


def rgb_of_lch(L, C, H):
    h = math.radians(H)
    u, v = C * math.cos(h), C * math.sin(h)
    y = ((L + 16) / 116) ** 3 if L > 8 else L / KAPPA
    up, vp = u / (13 * L) + REF_U, v / (13 * L) + REF_V
    x = y * 9 * up / (4 * vp)
    z = y * (12 - 3 * up - 20 * vp) / (4 * vp)
    return [sum(MINV[i][j] * (x, y, z)[j] for j in range(3)) for i in range(3)]


def max_chroma(L, H):
    lo, hi = 0.0, 200.0
    for _ in range(60):
        mid = (lo + hi) / 2
        if all(-1e-12 <= c <= 1 + 1e-12 for c in rgb_of_lch(L, mid, H)):
            lo = mid
        else:
            hi = mid
    return lo


def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    prog = os.path.join(scratch, "hsluv_check.ov")
    failures = 0
    for n, hue, sat, light in CASES:
        with open(prog, "w") as f:
            f.write(f"c = getHSLuvPalette({n}, {hue}, {sat}, {light});\n"
                    "for i(1, rows(c), 1); print c[i]; endfor;\n")
        out = subprocess.run([torvik, "-nb", "-b", prog], capture_output=True, text=True,
                             stdin=subprocess.DEVNULL, timeout=60).stdout.split()
        if len(out) != n:
            print(f"case {(n, hue, sat, light)}: {out!r}")
            failures += 1
            continue
        for i, text in enumerate(out):
            rgb = [int(text[k:k + 2], 16) / 255 for k in (1, 3, 5)]
            L, C, H = lch_of_rgb(rgb)
            h = math.fmod(i / n + hue, 1.0)
            want_L, want_H = 99 * light, 359 * h
            want_C = 0.99 * sat * max_chroma(want_L, want_H)
            # Chroma and hue together as the point (u, v): one step of 1/255
            # in a component moves L by well under 0.5 and (u, v) by under
            # 1.5 at these lightnesses.
            du = C * math.cos(math.radians(H)) - want_C * math.cos(math.radians(want_H))
            dv = C * math.sin(math.radians(H)) - want_C * math.sin(math.radians(want_H))
            if abs(L - want_L) > 0.5 or math.hypot(du, dv) > 1.5:
                print(f"{text} of {(n, hue, sat, light)} item {i}: L {L:.3f} C {C:.3f} H {H:.3f};"
                      f" wanted {want_L:.3f} {want_C:.3f} {want_H:.3f}")
                failures += 1
    print(f"{len(CASES)} palettes checked, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
