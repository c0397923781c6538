#!/usr/bin/python3
"""Pixel probes of the viewer's pictures (PNG, JPEG).

probe.py size IMAGE              prints "WIDTH HEIGHT"
probe.py top IMAGE X             prints the first row whose pixel in column X is white
probe.py bottom IMAGE X          prints the last such row
probe.py rows IMAGE X Y0 Y1     prints "BLACK GREY": how many rows Y0..Y1 of column X are
                                 black (each channel at most 40) and how many are neither
                                 black nor white (each at least 250)
probe.py cols IMAGE Y X0 X1     the same along row Y
probe.py at IMAGE L T W H P...   checks points P = X:Y:#rrggbb:TOL given in picture
                                 units (4096 by 3120, y downwards) of the picture
                                 shown in the rectangle L, T, W, H of the image
"""
import sys

from PIL import Image


def main():
    what, path = sys.argv[1], sys.argv[2]
    im = Image.open(path).convert("RGB")
    if what == "size":
        print(*im.size)
        return 0
    if what in ("top", "bottom"):
        x = int(sys.argv[3])
        rows = range(im.size[1]) if what == "top" else range(im.size[1] - 1, -1, -1)
        for y in rows:
            if all(c >= 250 for c in im.getpixel((x, y))):
                print(y)
                return 0
        return 1
    if what in ("rows", "cols"):
        fixed, first, last = (int(v) for v in sys.argv[3:6])
        black = grey = 0
        for i in range(first, last + 1):
            c = im.getpixel((fixed, i) if what == "rows" else (i, fixed))
            if all(v <= 40 for v in c):
                black += 1
            elif not all(v >= 250 for v in c):
                grey += 1
        print(black, grey)
        return 0
    left, top, width, height = (int(v) for v in sys.argv[3:7])
    bad = 0
    for point in sys.argv[7:]:
        x, y, colour, tol = point.split(":")
        px = left + int(int(x) * width / 4096)
        py = top + int(int(y) * height / 3120)
        want = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
        got = im.getpixel((px, py))
        if any(abs(a - b) > int(tol) for a, b in zip(got, want)):
            print(f"{path}: picture point ({x}, {y}) at pixel ({px}, {py}) is {got}, "
                  f"expected {colour} within {tol}", file=sys.stderr)
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
