#!/usr/bin/env python3
"""Draws the framework's own images: masks (dark shapes on white, which the
icon code colours with theme colours), the nine-piece input-field frames and
two small pictures. Run from this folder; it rewrites the PNG files beside it.
Plain Python: shapes are predicates on a point, sampled 4 x 4 per pixel."""
import math
import os
import struct
import zlib

SS = 4


def png(path, width, height, rows, channels):
    kind = {1: 0, 4: 6}[channels]
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, kind, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def coverage(size, shape, x, y):
    hits = 0
    for j in range(SS):
        for i in range(SS):
            if shape((x + (i + 0.5) / SS) / size, (y + (j + 0.5) / SS) / size):
                hits += 1
    return hits / (SS * SS)


def mask(path, size, shape):
    rows = []
    for y in range(size):
        rows.append([255 - int(round(255 * coverage(size, shape, x, y))) for x in range(size)])
    png(path, size, size, rows, 1)


# Shapes in unit coordinates (0..1, y down).
def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def seg(ax, ay, bx, by, w):
    def f(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (w / 2) ** 2
    return f


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


cross = union(seg(0.25, 0.25, 0.75, 0.75, 0.14), seg(0.75, 0.25, 0.25, 0.75, 0.14))

# Tool bar extension (a double chevron), close and clear masks.
mask("qtc/extension.png", 16, union(seg(0.22, 0.25, 0.45, 0.5, 0.13), seg(0.45, 0.5, 0.22, 0.75, 0.13),
                                    seg(0.52, 0.25, 0.75, 0.5, 0.13), seg(0.75, 0.5, 0.52, 0.75, 0.13)))
mask("qtc/close.png", 16, cross)
mask("find_close.png", 16, cross)
mask("qtc/editclear.png", 16, minus(disc(0.5, 0.5, 0.45),
                                    union(seg(0.33, 0.33, 0.67, 0.67, 0.12), seg(0.67, 0.33, 0.33, 0.67, 0.12))))

# Code-element masks, 16 pixels.
mask("codemodel/classrelationbackground.png", 16, disc(0.5, 0.5, 0.48))
mask("codemodel/classrelation.png", 16, union(seg(0.3, 0.3, 0.7, 0.3, 0.08), seg(0.3, 0.3, 0.3, 0.7, 0.08)))
mask("codemodel/classparent.png", 16, box(0.12, 0.12, 0.45, 0.45))
mask("codemodel/classmemberfunction.png", 16, disc(0.72, 0.32, 0.2))
mask("codemodel/classmembervariable.png", 16, box(0.55, 0.55, 0.88, 0.88))
mask("codemodel/enum.png", 16, union(box(0.2, 0.15, 0.8, 0.27), box(0.2, 0.44, 0.7, 0.56),
                                     box(0.2, 0.73, 0.8, 0.85), box(0.2, 0.15, 0.32, 0.85)))
mask("codemodel/member.png", 16, union(box(0.3, 0.3, 0.7, 0.7), seg(0.5, 0.1, 0.9, 0.5, 0.08),
                                       seg(0.9, 0.5, 0.5, 0.9, 0.08), seg(0.5, 0.9, 0.1, 0.5, 0.08),
                                       seg(0.1, 0.5, 0.5, 0.1, 0.08)))
mask("codemodel/keyword.png", 16, union(box(0.15, 0.2, 0.85, 0.36), box(0.15, 0.45, 0.65, 0.6),
                                        box(0.15, 0.7, 0.75, 0.85)))
mask("codemodel/macro.png", 16, union(seg(0.15, 0.85, 0.3, 0.15, 0.12), seg(0.3, 0.15, 0.5, 0.7, 0.12),
                                      seg(0.5, 0.7, 0.7, 0.15, 0.12), seg(0.7, 0.15, 0.85, 0.85, 0.12)))

# Mode masks, 34 pixels: command prompt, editor page, data table, debugger,
# graphs and help.
MODES = {
    "command": union(seg(0.15, 0.3, 0.4, 0.5, 0.09), seg(0.4, 0.5, 0.15, 0.7, 0.09), box(0.48, 0.66, 0.85, 0.74)),
    "edit": union(minus(box(0.2, 0.1, 0.8, 0.9), box(0.26, 0.16, 0.74, 0.84)), box(0.32, 0.28, 0.68, 0.33),
                  box(0.32, 0.42, 0.68, 0.47), box(0.32, 0.56, 0.6, 0.61), box(0.32, 0.7, 0.66, 0.75)),
    "data": union(minus(box(0.12, 0.15, 0.88, 0.85), box(0.18, 0.21, 0.82, 0.79)), box(0.12, 0.35, 0.88, 0.4),
                  box(0.12, 0.55, 0.88, 0.6), box(0.4, 0.15, 0.45, 0.85), box(0.62, 0.15, 0.67, 0.85)),
    "debug": union(disc(0.5, 0.55, 0.26), disc(0.5, 0.25, 0.12), seg(0.2, 0.45, 0.08, 0.35, 0.07),
                   seg(0.8, 0.45, 0.92, 0.35, 0.07), seg(0.2, 0.7, 0.08, 0.82, 0.07), seg(0.8, 0.7, 0.92, 0.82, 0.07)),
    "graphics": union(box(0.12, 0.86, 0.88, 0.9), box(0.18, 0.55, 0.32, 0.84), box(0.43, 0.3, 0.57, 0.84),
                      box(0.68, 0.45, 0.82, 0.84)),
    "help": union(ring(0.5, 0.5, 0.42, 0.08), minus(ring(0.5, 0.4, 0.15, 0.08), box(0.0, 0.4, 0.5, 1.0)),
                  seg(0.6, 0.5, 0.5, 0.58, 0.08), box(0.46, 0.58, 0.54, 0.64), disc(0.5, 0.74, 0.05)),
}
for name, shape in MODES.items():
    mask("mode_%s.png" % name, 34, shape)


def rgba_image(path, width, height, pixel):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            row.extend(pixel(x, y))
        rows.append(row)
    png(path, width, height, rows, 4)


def frame(border, fill):
    # A 16 x 16 rounded frame for the nine-piece painter (margins of 5).
    def pixel(x, y):
        cx, cy = min(max(x + 0.5, 3.0), 13.0), min(max(y + 0.5, 3.0), 13.0)
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
        if d > 3.0:
            return (0, 0, 0, 0)
        if d > 2.0:
            return border
        return fill
    return pixel


rgba_image("qtc/inputfield.png", 16, 16, frame((120, 120, 120, 255), (255, 255, 255, 255)))
rgba_image("qtc/inputfield_disabled.png", 16, 16, frame((170, 170, 170, 255), (236, 236, 236, 255)))


def desktop(x, y):
    u, v = (x + 0.5) / 16, (y + 0.5) / 16
    if 0.1 <= u <= 0.9 and 0.12 <= v <= 0.7:
        return (60, 60, 70, 255) if not (0.17 <= u <= 0.83 and 0.19 <= v <= 0.63) else (80, 140, 210, 255)
    if 0.42 <= u <= 0.58 and 0.7 < v <= 0.82 or 0.28 <= u <= 0.72 and 0.82 < v <= 0.9:
        return (60, 60, 70, 255)
    return (0, 0, 0, 0)


rgba_image("Desktop.png", 16, 16, desktop)

# The F1 key of the tooltip: a key cap with "F1" in 3 x 5 pixel letters.
F1 = ["111.1", "1..11", "11..1", "1...1", "1...1"]


def f1(x, y):
    if 1 <= x <= 14 and 1 <= y <= 12:
        edge = x in (1, 14) or y in (1, 12)
        gx, gy = x - 5, y - 4
        if 0 <= gy < 5 and 0 <= gx < 5 and F1[gy][gx] == "1":
            return (40, 40, 40, 255)
        return (110, 110, 110, 255) if edge else (245, 245, 245, 255)
    return (0, 0, 0, 0)


rgba_image("tooltip/f1.png", 16, 14, f1)
