#!/usr/bin/env python3
"""Draws the icon images of the graphics library's resource bundles: every
icon at 16 pixels and at 32 pixels (NAME@2x.png, for high-density screens),
the application icon, and the chime played when a command completes. Run from this folder; it rewrites the PNG files
beside it. Plain Python: each icon is a list of layers (shape, colour), a
shape being a predicate on a point in unit coordinates (0..1, y down),
sampled 4 x 4 per pixel."""
import math
import os
import struct
import wave
import zlib

SS = 4


def png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(r) for r in rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def render(path, size, layers, aspect=1):
    # Layers are painted in order, each over the ones before (source-over).
    # An image aspect times as wide as high has unit coordinates 0..aspect
    # across.
    rows = []
    for y in range(size):
        row = []
        for x in range(size * aspect):
            r = g = b = a = 0.0
            for shape, colour in layers:
                hits = 0
                for j in range(SS):
                    for i in range(SS):
                        if shape((x + (i + 0.5) / SS) / size, (y + (j + 0.5) / SS) / size):
                            hits += 1
                if not hits:
                    continue
                c = hits / (SS * SS)
                na = c + a * (1 - c)
                r = (colour[0] * c + r * a * (1 - c)) / na
                g = (colour[1] * c + g * a * (1 - c)) / na
                b = (colour[2] * c + b * a * (1 - c)) / na
                a = na
            row.extend((int(round(r)), int(round(g)), int(round(b)), int(round(255 * a))))
        rows.append(row)
    png(path, size * aspect, size, rows)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def frame(x0, y0, x1, y1, w):
    return minus(box(x0, y0, x1, y1), box(x0 + w, y0 + w, x1 - w, y1 - w))


def seg(ax, ay, bx, by, w):
    def f(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (w / 2) ** 2
    return f


def poly(*pts):
    # Even-odd fill of a closed polygon.
    def f(x, y):
        inside = False
        n = len(pts)
        for k in range(n):
            (x0, y0), (x1, y1) = pts[k], pts[(k + 1) % n]
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                inside = not inside
        return inside
    return f


def arc(cx, cy, r, w, a0, a1):
    # A ring between angles a0 and a1 (degrees, counter-clockwise from east).
    def f(x, y):
        if not (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return (a - a0) % 360 <= (a1 - a0) % 360
    return f


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def inter(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def shift(shape, dx, dy):
    return lambda x, y: shape(x - dx, y - dy)


INK = (60, 64, 72)
BLUE = (40, 110, 200)
GREEN = (40, 150, 70)
RED = (200, 50, 45)
AMBER = (230, 160, 20)
PAPER = (250, 250, 250)
FOLDER = (220, 170, 60)
GREY = (150, 150, 155)

# Building blocks shared by several icons.
page = frame(0.2, 0.1, 0.8, 0.9, 0.07)
page_lines = union(box(0.32, 0.3, 0.68, 0.36), box(0.32, 0.46, 0.68, 0.52), box(0.32, 0.62, 0.6, 0.68))
folder = union(poly((0.08, 0.3), (0.08, 0.85), (0.92, 0.85), (0.92, 0.35), (0.5, 0.35), (0.42, 0.25), (0.08, 0.25)))
plus_sign = union(box(0.44, 0.2, 0.56, 0.8), box(0.2, 0.44, 0.8, 0.56))
small_plus = union(box(0.72, 0.55, 0.8, 0.95), box(0.56, 0.71, 0.96, 0.79))
cross = union(seg(0.28, 0.28, 0.72, 0.72, 0.14), seg(0.72, 0.28, 0.28, 0.72, 0.14))
play = poly((0.3, 0.18), (0.3, 0.82), (0.82, 0.5))
lens = union(ring(0.42, 0.42, 0.28, 0.09), seg(0.62, 0.62, 0.88, 0.88, 0.14))
up = poly((0.5, 0.15), (0.85, 0.6), (0.15, 0.6))
down = poly((0.5, 0.85), (0.85, 0.4), (0.15, 0.4))
left = poly((0.2, 0.5), (0.7, 0.15), (0.7, 0.85))
right = poly((0.8, 0.5), (0.3, 0.15), (0.3, 0.85))
bug = union(disc(0.5, 0.58, 0.25), disc(0.5, 0.28, 0.12), seg(0.2, 0.45, 0.08, 0.35, 0.07),
            seg(0.8, 0.45, 0.92, 0.35, 0.07), seg(0.2, 0.72, 0.08, 0.84, 0.07), seg(0.8, 0.72, 0.92, 0.84, 0.07))
red_dot = disc(0.5, 0.5, 0.3)
window = frame(0.1, 0.15, 0.9, 0.85, 0.07)
title_bar = box(0.1, 0.15, 0.9, 0.32)
gear = union(minus(disc(0.5, 0.5, 0.3), disc(0.5, 0.5, 0.12)),
             *[seg(0.5 + 0.28 * math.cos(k * math.pi / 4), 0.5 + 0.28 * math.sin(k * math.pi / 4),
                   0.5 + 0.42 * math.cos(k * math.pi / 4), 0.5 + 0.42 * math.sin(k * math.pi / 4), 0.14)
               for k in range(8)])
circ_arrow = union(arc(0.5, 0.5, 0.36, 0.1, 60, 330), poly((0.62, 0.1), (0.9, 0.22), (0.66, 0.42)))
funnel = poly((0.1, 0.15), (0.9, 0.15), (0.58, 0.5), (0.58, 0.88), (0.42, 0.78), (0.42, 0.5))
triangle = poly((0.5, 0.08), (0.95, 0.9), (0.05, 0.9))
bang = union(box(0.45, 0.35, 0.55, 0.66), box(0.45, 0.73, 0.55, 0.82))
chain = union(ring(0.35, 0.5, 0.2, 0.07), ring(0.65, 0.5, 0.2, 0.07))
bars = union(box(0.15, 0.55, 0.3, 0.85), box(0.42, 0.3, 0.57, 0.85), box(0.7, 0.45, 0.85, 0.85))
axes = union(box(0.1, 0.1, 0.16, 0.9), box(0.1, 0.84, 0.9, 0.9))
check = union(seg(0.2, 0.5, 0.42, 0.72, 0.12), seg(0.42, 0.72, 0.8, 0.28, 0.12))
split_v = union(frame(0.1, 0.15, 0.9, 0.85, 0.07), box(0.47, 0.15, 0.53, 0.85))
split_h = union(frame(0.1, 0.15, 0.9, 0.85, 0.07), box(0.1, 0.47, 0.9, 0.53))
grid4 = union(frame(0.1, 0.15, 0.9, 0.85, 0.07), box(0.47, 0.15, 0.53, 0.85), box(0.1, 0.47, 0.9, 0.53))
text_lines = union(box(0.12, 0.2, 0.88, 0.28), box(0.12, 0.4, 0.7, 0.48), box(0.12, 0.6, 0.8, 0.68),
                   box(0.12, 0.8, 0.6, 0.88))
curve_right = union(arc(0.5, 0.62, 0.3, 0.1, 0, 180), poly((0.7, 0.62), (0.9, 0.62), (0.8, 0.85)))
curve_left = union(arc(0.5, 0.62, 0.3, 0.1, 0, 180), poly((0.1, 0.62), (0.3, 0.62), (0.2, 0.85)))
bookmark = poly((0.25, 0.1), (0.75, 0.1), (0.75, 0.9), (0.5, 0.68), (0.25, 0.9))
eye_outline = inter(disc(0.5, 0.95, 0.62), disc(0.5, 0.05, 0.62))
eye = minus(eye_outline, disc(0.5, 0.5, 0.22))
stack_front = union(box(0.12, 0.12, 0.58, 0.58))
stack_back = frame(0.42, 0.42, 0.88, 0.88, 0.07)

ICONS = {
    "home": [(poly((0.5, 0.1), (0.92, 0.5), (0.08, 0.5)), RED), (box(0.2, 0.48, 0.8, 0.9), INK),
             (box(0.42, 0.62, 0.58, 0.9), PAPER)],
    "edit_filelist": [(box(0.2, 0.1, 0.8, 0.9), PAPER), (page, INK), (page_lines, BLUE)],
    "open_folder": [(folder, FOLDER), (poly((0.2, 0.5), (1.0, 0.5), (0.85, 0.85), (0.08, 0.85)), AMBER)],
    "stop": [(box(0.22, 0.22, 0.78, 0.78), RED)],
    "find": [(lens, INK)],
    "run_debug": [(play, GREEN), (shift(disc(0.5, 0.5, 0.14), 0.3, 0.3), RED)],
    "run": [(play, GREEN)],
    "reviselayout": [(grid4, INK), (circ_arrow, BLUE)],
    "set_watch": [(eye, INK), (disc(0.5, 0.5, 0.14), BLUE)],
    "open": [(folder, FOLDER)],
    "new": [(box(0.2, 0.1, 0.8, 0.9), PAPER), (page, INK), (small_plus, GREEN)],
    "data_import": [(grid4, INK), (seg(0.5, 0.0, 0.5, 0.4, 0.12), GREEN), (poly((0.3, 0.35), (0.7, 0.35), (0.5, 0.6)), GREEN)],
    "hsplitlayout": [(split_h, INK)],
    "vsplitlayout": [(split_v, INK)],
    "toggle_breakpoints": [(red_dot, RED), (seg(0.15, 0.85, 0.85, 0.15, 0.1), INK)],
    "debug": [(bug, INK)],
    "copy": [(frame(0.1, 0.1, 0.6, 0.65, 0.07), INK), (box(0.4, 0.35, 0.9, 0.9), PAPER), (frame(0.4, 0.35, 0.9, 0.9, 0.07), INK)],
    "cut": [(ring(0.3, 0.75, 0.15, 0.07), INK), (ring(0.7, 0.75, 0.15, 0.07), INK),
            (seg(0.38, 0.62, 0.7, 0.1, 0.08), INK), (seg(0.62, 0.62, 0.3, 0.1, 0.08), INK)],
    "paste": [(box(0.15, 0.15, 0.85, 0.92), FOLDER), (box(0.35, 0.08, 0.65, 0.22), INK), (box(0.3, 0.35, 0.75, 0.85), PAPER)],
    "prev": [(left, BLUE)],
    "next": [(right, BLUE)],
    "print": [(box(0.28, 0.1, 0.72, 0.4), PAPER), (frame(0.28, 0.1, 0.72, 0.4, 0.06), INK), (box(0.1, 0.38, 0.9, 0.72), INK),
              (box(0.28, 0.6, 0.72, 0.9), PAPER), (frame(0.28, 0.6, 0.72, 0.9, 0.06), INK)],
    "clear_breakpoints": [(red_dot, RED), (cross, INK)],
    "stepinto": [(seg(0.5, 0.1, 0.5, 0.55, 0.12), BLUE), (poly((0.28, 0.5), (0.72, 0.5), (0.5, 0.75)), BLUE), (disc(0.5, 0.87, 0.09), INK)],
    "stepout": [(seg(0.5, 0.35, 0.5, 0.8, 0.12), BLUE), (poly((0.28, 0.4), (0.72, 0.4), (0.5, 0.12)), BLUE), (disc(0.5, 0.9, 0.08), INK)],
    "stepover": [(curve_right, BLUE), (disc(0.5, 0.87, 0.09), INK)],
    "runtocursor": [(play, GREEN), (box(0.82, 0.15, 0.9, 0.85), INK)],
    "redo": [(curve_right, BLUE)],
    "undo": [(curve_left, BLUE)],
    "zoompanplot": [(axes, INK), (lens, BLUE)],
    "save": [(box(0.12, 0.12, 0.88, 0.88), BLUE), (box(0.28, 0.12, 0.72, 0.4), PAPER), (box(0.25, 0.6, 0.75, 0.88), INK)],
    "saveas": [(box(0.12, 0.12, 0.88, 0.88), BLUE), (box(0.28, 0.12, 0.72, 0.4), PAPER), (box(0.25, 0.6, 0.75, 0.88), INK),
               (seg(0.55, 0.95, 0.95, 0.55, 0.12), AMBER)],
    "vsplit": [(split_v, BLUE)],
    "hsplit": [(split_h, BLUE)],
    "addline": [(seg(0.15, 0.85, 0.85, 0.15, 0.1), INK)],
    "addarrow": [(seg(0.15, 0.85, 0.7, 0.3, 0.1), INK), (poly((0.88, 0.12), (0.5, 0.25), (0.75, 0.5)), INK)],
    "addsquare": [(frame(0.15, 0.15, 0.85, 0.85, 0.09), INK)],
    "addcircle": [(ring(0.5, 0.5, 0.38, 0.09), INK)],
    "addtextbox": [(frame(0.08, 0.15, 0.92, 0.85, 0.06), INK), (union(box(0.3, 0.3, 0.7, 0.38), box(0.46, 0.3, 0.54, 0.72)), BLUE)],
    "refresh": [(circ_arrow, GREEN)],
    "statuswarning": [(triangle, AMBER), (bang, INK)],
    "undockpage": [(window, INK), (title_bar, INK), (seg(0.35, 0.72, 0.7, 0.42, 0.1), BLUE)],
    "bringtofront": [(stack_back, GREY), (stack_front, BLUE)],
    "sendtoback": [(stack_front, BLUE), (box(0.42, 0.42, 0.88, 0.88), PAPER), (stack_back, INK)],
    "settings": [(gear, INK)],
    "delete": [(cross, RED)],
    "minus": [(box(0.2, 0.44, 0.8, 0.56), INK)],
    "plus": [(plus_sign, INK)],
    "find_close": [(cross, INK)],
    "find_prev": [(up, INK)],
    "find_next": [(down, INK)],
    "advancedsettings": [(shift(gear, -0.12, -0.12), INK), (small_plus, BLUE)],
    "arrow_up": [(up, BLUE)],
    "arrow_down": [(down, BLUE)],
    "project/filtericon": [(funnel, INK)],
    "filter": [(funnel, BLUE)],
    "update": [(circ_arrow, BLUE)],
    "update_all": [(circ_arrow, BLUE), (disc(0.5, 0.5, 0.1), BLUE)],
    "expand_down": [(down, GREY)],
    "collapse_up": [(up, GREY)],
    "dockpage": [(window, INK), (title_bar, INK), (box(0.2, 0.5, 0.5, 0.75), BLUE)],
    "pen": [(seg(0.22, 0.78, 0.78, 0.22, 0.16), AMBER), (poly((0.1, 0.9), (0.15, 0.7), (0.3, 0.85)), INK)],
    "prompt_arrow": [(union(seg(0.25, 0.25, 0.6, 0.5, 0.12), seg(0.6, 0.5, 0.25, 0.75, 0.12)), INK)],
    "addfolder": [(folder, FOLDER), (small_plus, GREEN)],
    "breakpoint": [(red_dot, RED)],
    "bookmark": [(bookmark, BLUE)],
    "debug_arrow": [(poly((0.1, 0.35), (0.55, 0.35), (0.55, 0.15), (0.9, 0.5), (0.55, 0.85), (0.55, 0.65), (0.1, 0.65)), AMBER)],
    "group": [(frame(0.05, 0.05, 0.95, 0.95, 0.05), GREY), (box(0.15, 0.15, 0.5, 0.5), BLUE), (disc(0.65, 0.65, 0.22), GREEN)],
    "ungroup": [(box(0.1, 0.1, 0.45, 0.45), BLUE), (disc(0.7, 0.7, 0.2), GREEN)],
    "addfiles": [(box(0.2, 0.1, 0.8, 0.9), PAPER), (page, INK), (page_lines, GREY), (small_plus, GREEN)],
    "selectall": [(union(*[box(0.1 + 0.2 * k, 0.1, 0.2 + 0.2 * k, 0.16) for k in range(4)],
                         *[box(0.1 + 0.2 * k, 0.84, 0.2 + 0.2 * k, 0.9) for k in range(4)],
                         *[box(0.1, 0.1 + 0.2 * k, 0.16, 0.2 + 0.2 * k) for k in range(4)],
                         *[box(0.84, 0.1 + 0.2 * k, 0.9, 0.2 + 0.2 * k) for k in range(4)]), INK),
                  (box(0.3, 0.3, 0.7, 0.7), BLUE)],
    "gotodefinition": [(text_lines, GREY), (right, BLUE)],
    "statuserror": [(disc(0.5, 0.5, 0.45), RED), (union(seg(0.33, 0.33, 0.67, 0.67, 0.12), seg(0.67, 0.33, 0.33, 0.67, 0.12)), PAPER)],
    "function_browser": [(frame(0.1, 0.1, 0.9, 0.9, 0.06), INK),
                         (union(arc(0.62, 0.35, 0.14, 0.08, 0, 180), box(0.44, 0.35, 0.52, 0.78), box(0.32, 0.48, 0.66, 0.55)), BLUE)],
    "clearbookmark": [(bookmark, BLUE), (cross, RED)],
    "clearwindow": [(window, INK), (title_bar, INK), (shift(cross, 0.0, 0.1), RED)],
    "toggle": [(union(disc(0.3, 0.5, 0.25), disc(0.7, 0.5, 0.25), box(0.3, 0.25, 0.7, 0.75)), GREEN), (disc(0.7, 0.5, 0.18), PAPER)],
    "runselectedtext": [(text_lines, GREY), (box(0.1, 0.36, 0.75, 0.52), BLUE), (shift(play, 0.15, 0.25), GREEN)],
    "f1help": [(frame(0.08, 0.15, 0.92, 0.85, 0.07), INK),
               (union(box(0.25, 0.32, 0.32, 0.68), box(0.25, 0.32, 0.45, 0.38), box(0.25, 0.47, 0.42, 0.53),
                      box(0.6, 0.32, 0.67, 0.68), seg(0.52, 0.42, 0.63, 0.33, 0.07)), INK)],
    "inlinehelp": [(disc(0.5, 0.5, 0.42), BLUE),
                   (union(minus(ring(0.5, 0.4, 0.15, 0.08), box(0.0, 0.4, 0.5, 1.0)), seg(0.6, 0.5, 0.5, 0.58, 0.08),
                          box(0.46, 0.58, 0.54, 0.64), disc(0.5, 0.74, 0.05)), PAPER)],
    "closegroup": [(frame(0.05, 0.05, 0.95, 0.95, 0.05), GREY), (cross, RED)],
    "commentcode": [(union(seg(0.3, 0.15, 0.15, 0.85, 0.09), seg(0.55, 0.15, 0.4, 0.85, 0.09)), GREEN), (box(0.6, 0.7, 0.9, 0.78), GREY)],
    "beautifycode": [(text_lines, INK), (poly((0.8, 0.05), (0.86, 0.2), (0.98, 0.25), (0.86, 0.3), (0.8, 0.45),
                                              (0.74, 0.3), (0.62, 0.25), (0.74, 0.2)), AMBER)],
    "sort": [(union(box(0.1, 0.2, 0.45, 0.28), box(0.1, 0.45, 0.35, 0.53), box(0.1, 0.7, 0.25, 0.78)), INK),
             (union(box(0.66, 0.15, 0.74, 0.7), poly((0.55, 0.65), (0.85, 0.65), (0.7, 0.9))), BLUE)],
    "opengraph": [(folder, FOLDER), (shift(bars, 0.1, 0.1), BLUE)],
    "rename": [(frame(0.08, 0.3, 0.92, 0.7, 0.06), INK), (box(0.6, 0.15, 0.66, 0.85), BLUE)],
    "findinfolder": [(folder, FOLDER), (shift(lens, 0.1, 0.1), INK)],
    "expandall": [(union(frame(0.2, 0.2, 0.8, 0.8, 0.07), plus_sign), INK)],
    "collapseall": [(union(frame(0.2, 0.2, 0.8, 0.8, 0.07), box(0.3, 0.46, 0.7, 0.54)), INK)],
    "checkboxcheckall": [(frame(0.1, 0.1, 0.9, 0.9, 0.07), INK), (check, GREEN)],
    "checkboxclearall": [(frame(0.1, 0.1, 0.9, 0.9, 0.07), INK)],
    "openinnewwindow": [(window, INK), (title_bar, INK), (poly((0.4, 0.45), (0.8, 0.45), (0.8, 0.8)), BLUE)],
    "findnext": [(lens, INK), (shift(right, 0.3, 0.3), BLUE)],
    "sendtofile": [(box(0.2, 0.1, 0.8, 0.9), PAPER), (page, INK), (shift(right, 0.2, 0.2), GREEN)],
    "setworkingdirectory": [(folder, FOLDER), (check, GREEN)],
    "loading": [(arc(0.5, 0.5, 0.4, 0.12, 90, 360), BLUE), (arc(0.5, 0.5, 0.4, 0.12, 0, 90), GREY)],
    "hamburgermenu": [(union(box(0.15, 0.2, 0.85, 0.3), box(0.15, 0.45, 0.85, 0.55), box(0.15, 0.7, 0.85, 0.8)), INK)],
    "visible": [(eye, INK), (disc(0.5, 0.5, 0.14), PAPER)],
    "command": [(box(0.05, 0.15, 0.95, 0.85), INK),
                (union(seg(0.2, 0.35, 0.4, 0.5, 0.09), seg(0.4, 0.5, 0.2, 0.65, 0.09), box(0.48, 0.62, 0.8, 0.7)), PAPER)],
    "data_page": [(grid4, INK)],
    "graph": [(axes, INK), (bars, BLUE)],
}

# The link mark of synchronised colour buttons, twice as wide as high. The
# buttons are narrower than the image and cut its left end off, so the chain
# sits right of the middle, where the button's own centre falls.
# A heavier stroke than the tool icons' keeps it visible in the grey of a
# disabled button.
LINK = [(union(ring(1.225, 0.5, 0.2, 0.1), ring(1.525, 0.5, 0.2, 0.1)), (20, 20, 24))]

# The application icon: a matrix bracket pair around a bar chart.
APP = [(box(0.02, 0.02, 0.98, 0.98), BLUE),
       (union(box(0.12, 0.12, 0.2, 0.88), box(0.12, 0.12, 0.3, 0.2), box(0.12, 0.8, 0.3, 0.88),
              box(0.8, 0.12, 0.88, 0.88), box(0.7, 0.12, 0.88, 0.2), box(0.7, 0.8, 0.88, 0.88)), PAPER),
       (shift(union(box(0.3, 0.55, 0.4, 0.75), box(0.45, 0.35, 0.55, 0.75), box(0.6, 0.45, 0.7, 0.75)), 0.0, 0.0), AMBER)]


def chime(path):
    # Two rising sine tones (E6, then A6) of 0.15 s each with an exponential
    # fade, 16-bit mono at 22050 Hz.
    rate = 22050
    frames = bytearray()
    for freq in (1318.5, 1760.0):
        n = int(0.15 * rate)
        for k in range(n):
            t = k / rate
            v = 0.35 * math.sin(2 * math.pi * freq * t) * math.exp(-t / 0.05) * min(1.0, k / 64)
            frames += struct.pack("<h", int(round(32767 * v)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


if __name__ == "__main__":
    for name, layers in ICONS.items():
        render(name + ".png", 16, layers)
        render(name + "@2x.png", 32, layers)
    render("project/linkicon.png", 16, LINK, 2)
    render("project/linkicon@2x.png", 32, LINK, 2)
    render("orvik11_appicon.png", 64, APP)
    chime("complete.wav")
