"""Reads back what codes.ov drew (with the independent reader wqm_decode)
and checks the geometry each graph type must have."""
import math
import os
import subprocess

from wqm_decode import decode


def events(name):
    with open(name, "rb") as f:
        return decode(f.read())


def polylines(name):
    """The picture's polylines: each a list of (x, y) from a move on."""
    lines = []
    for e in events(name):
        word, *rest = e.split()
        if word == "move":
            lines.append([tuple(map(int, rest))])
        elif word == "draw" and lines and tuple(map(int, rest)) != lines[-1][-1]:
            lines[-1].append(tuple(map(int, rest)))
    return lines


def collinear(points, tolerance):
    (x0, y0), (x1, y1) = points[0], points[-1]
    length = math.hypot(x1 - x0, y1 - y0)
    return all(abs((x1 - x0) * (y - y0) - (y1 - y0) * (x - x0)) / length <= tolerance
               for x, y in points)


def report(name, ok):
    print(f"{name}: {'ok' if ok else 'WRONG'}")


# The code as a scalar, a 1 x 1 matrix and 8.7 draw the same picture.
data = [open(f, "rb").read() for f in ("xy.wqm", "xy_matrix.wqm", "xy_fraction.wqm")]
report("xy codes alike", data[0] == data[1] == data[2])
xy = polylines("xy.wqm")
report("xy one straight polyline of 11 points",
       len(xy) == 1 and len(xy[0]) == 11 and collinear(xy[0], 1))

# Three closed bars of one width on one base, whose tops for the heights
# 1, 2 and 3 are evenly spaced.
bars = polylines("bar.wqm")
closed = [b for b in bars if len(b) == 5 and b[0] == b[-1]]
tops = [max(y for _, y in b) for b in closed]
bases = {min(y for _, y in b) for b in closed}
widths = {max(x for x, _ in b) - min(x for x, _ in b) for b in closed}
report("bars", len(closed) == 3 and len(widths) == 1 and len(bases) == 1 and
       abs((tops[2] - tops[1]) - (tops[1] - tops[0])) <= 1)

# Two boxes, each with its median between its quartiles.
box_lines = polylines("box.wqm")
boxes = [b for b in box_lines if len(b) == 5 and b[0] == b[-1]]
medians = [b for b in box_lines if len(b) == 2 and b[0][1] == b[1][1] and
           any(min(y for _, y in r) < b[0][1] < max(y for _, y in r) and
               b[0][0] == min(x for x, _ in r) for r in boxes)]
report("boxes", len(boxes) == 2 and len(medians) == 2)

# On log-x axes y = log10(x) is a straight line through its ten points.
log = [p for p in polylines("log.wqm") if len(p) > 1]
points = sorted(set(log[0])) if log else []
report("log x straight", len(points) == 10 and collinear(points, 3))

# The polar grid: ten concentric circles, the radius divided in tenths.
circles = [c for c in polylines("polar.wqm") if len(c) > 20 and c[0] == c[-1]]
centre = (sum(x for c in circles for x, _ in c) / max(1, sum(len(c) for c in circles)),
          sum(y for c in circles for _, y in c) / max(1, sum(len(c) for c in circles)))
radii = sorted(sum(math.hypot(x - centre[0], y - centre[1]) for x, y in c) / len(c)
               for c in circles)
report("polar grid", len(radii) == 10 and
       all(abs(r / radii[0] - (k + 1)) < 0.05 * (k + 1) for k, r in enumerate(radii)))

report("draw: one line", [len(p) for p in polylines("draw.wqm")] == [2])

# One grid cell: four edges, every corner on two of them.
edges = []
for p in polylines("surface.wqm"):
    edges += [tuple(sorted((p[i], p[i + 1]))) for i in range(len(p) - 1)]
corners = {}
for a, b in edges:
    corners[a] = corners.get(a, 0) + 1
    corners[b] = corners.get(b, 0) + 1
report("surface cell", len(set(edges)) == 4 and len(corners) == 4 and
       set(corners.values()) == {2})

# The 3-D curve's third point has no z: only its first segment is drawn.
report("xyz broken at the missing z",
       [len(p) for p in polylines("xyz.wqm") if len(p) > 1] == [2])

# Five levels; the first in colour 1, the others in colour 4 of the table.
colours = [e for e in events("contour.wqm") if e.startswith("colour")]
report("contour", len([p for p in polylines("contour.wqm") if len(p) > 3]) >= 5 and
       len(set(colours[2:])) >= 2)

ps = open("xy.ps").read()
eps = open("surface.eps").read()
missing = open("missing.ps").read()
report("PostScript", ps.startswith("%!PS\n") and ps.endswith("%%EOF\n") and "lineto" in ps)
report("EPS", eps.startswith("%!PS-Adobe-3.0 EPSF-3.0\n") and
       "%%BoundingBox: 0 0 480 640\n" in eps and "lineto" in eps)
report("unreadable input", missing.startswith("%!PS\n") and missing.endswith("%%EOF\n") and
       "lineto" not in missing)

# Ghostscript draws the EPS: the mesh's colour 4 is row 4 of the table, red.
subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=ppmraw", "-r72",
                "-sOutputFile=surface.ppm", "surface.eps"], check=True)
with open("surface.ppm", "rb") as f:
    raw = f.read()
# P6, width, height and the largest value, with comment lines between.
fields, at = [], 0
while len(fields) < 4:
    end = raw.index(b"\n", at)
    line = raw[at:end]
    at = end + 1
    if not line.startswith(b"#"):
        fields += line.split()
pixels = raw[at:]
red = sum(1 for i in range(0, len(pixels) - 2, 3)
          if pixels[i] > 200 and pixels[i + 1] < 60 and pixels[i + 2] < 60)
report("EPS shows the mesh in red", red > 50)
