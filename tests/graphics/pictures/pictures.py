"""Graph pictures that torvik saves, read back by content.

pictures.py TORVIK CASE runs the Orvik program of CASE in a temporary folder
(removed at the end) and checks the PNG and SVG files it saves: shapes of
symbols found as blobs of their colour, legend keys inside the legend's
frame, tick labels at their calendar positions. Exit status 0 when every
check holds; each failed check is printed.
"""

import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
from datetime import datetime, timezone

from PIL import Image

from svg_text import shown_texts, stroked_lines

FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)
    return condition


SCREENS = None


def run(torvik, program, keep=()):
    """Runs the program; the pictures named in keep are copied to the
    screens folder (build/screens/) under the case's name."""
    with open("program.ov", "w") as f:
        f.write(program + '\nprint "ok";\n')
    done = subprocess.run([torvik, "-b", "program.ov"], capture_output=True, text=True,
                          timeout=100)
    if done.returncode != 0 or done.stdout.strip().splitlines()[-1:] != ["ok"]:
        sys.exit("torvik failed (%d):\n%s\n%s" % (done.returncode, done.stdout, done.stderr))
    for name in keep:
        if SCREENS and os.path.exists(name):
            shutil.copy(name, os.path.join(SCREENS, "pictures_" + name))


def run_error(torvik, program):
    """Runs a program that must fail; its error output."""
    with open("failing.ov", "w") as f:
        f.write(program + '\nprint "ok";\n')
    done = subprocess.run([torvik, "-b", "failing.ov"], capture_output=True, text=True,
                          timeout=100)
    check("ok" not in done.stdout.split(), "this program did not fail: %s" % program)
    return done.stdout + done.stderr


def rgb(path):
    return Image.open(path).convert("RGB")


def mask(image, test):
    w, h = image.size
    px = image.load()
    return {(x, y) for y in range(h) for x in range(w) if test(*px[x, y])}


def blobs(points):
    """Connected parts (8-neighbours) of a set of pixels, as bounding boxes."""
    left = set(points)
    boxes = []
    while left:
        stack = [left.pop()]
        xs, ys = [], []
        while stack:
            x, y = stack.pop()
            xs.append(x)
            ys.append(y)
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    n = (x + dx, y + dy)
                    if n in left:
                        left.remove(n)
                        stack.append(n)
        boxes.append((min(xs), min(ys), max(xs), max(ys), len(xs)))
    return sorted(boxes)


def box_of(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs), min(ys), max(xs), max(ys)) if points else None


def inside(box, x, y, margin=0):
    return box[0] - margin <= x <= box[2] + margin and box[1] - margin <= y <= box[3] + margin


def svg_texts(path):
    """Every text element of an SVG file that shows: (text, x, y)."""
    return [(t, x, y) for t, x, y, _ in shown_texts(path)]


def green(r, g, b):
    return g > 110 and r < 90 and b < 90


def red(r, g, b):
    return r > 170 and g < 80 and b < 80


def blue(r, g, b):
    return b > 170 and r < 80 and g < 80


def magenta(r, g, b):
    return r > 200 and b > 200 and g < 60


def orange(r, g, b):
    return r > 220 and 140 < g < 210 and b < 120


def dark(r, g, b):
    return r + g + b < 200


SYMBOL_STYLE = """
struct plotControl p;
p = plotGetDefaults("xy");
p.lineColors = "#0000ff";
p.symbolLineColors = "%s";
p.symbolSizes = 10;
p.symbolWidths = 2;
p.symbols = %d;
"""


def line_symbols(torvik):
    # Eight points well apart; every symbol of the table at size 10 (a
    # square of 15 pixels), outlined in green 2 pixels wide.
    side, pen = 15, 2
    prog = []
    for s in range(15):
        prog.append(SYMBOL_STYLE % ("#00b000", s))
        prog.append('plotXY(p, seqa(1, 1, 8), 1|3|1|3|1|3|1|3);')
        prog.append('plotSave("xy%d.png", 640|400, "px", 96);' % s)
    # Logarithmic and time-series curves, and a symbol outline that follows
    # the line colour when it has none of its own.
    prog.append(SYMBOL_STYLE % ("#00b000", 1))
    prog.append('plotLogY(p, seqa(1, 1, 8), 1|30|1|30|1|30|1|30);')
    prog.append('plotSave("logy.png", 640|400, "px", 96);')
    prog.append('plotTS(p, 200101, 12, 1|3|1|3|1|3|1|3);')
    prog.append('plotSave("ts.png", 640|400, "px", 96);')
    prog.append(SYMBOL_STYLE % ("", 1))
    prog.append('plotXY(p, seqa(1, 1, 8), 1|3|1|3|1|3|1|3);')
    prog.append('plotSave("plain.png", 640|400, "px", 96);')
    # A long line, thinned to its pixels, keeps symbols at the points kept.
    prog.append(SYMBOL_STYLE % ("#00b000", 0))
    prog.append('plotXY(p, seqa(1, 1, 20000), sin(seqa(1, 1, 20000) / 3000));')
    prog.append('plotSave("long.png", 640|400, "px", 96);')
    run(torvik, "\n".join(prog))

    centres = []
    for s in range(15):
        found = blobs(mask(rgb("xy%d.png" % s), green))
        check(len(found) == 8, "symbol %d: %d green shapes, not one at each of 8 points: %s"
              % (s, len(found), found))
        for b in found:
            w, h = b[2] - b[0] + 1, b[3] - b[1] + 1
            # Inside the symbol's square (the pen and its mitred corners may
            # reach over by its width);
            # the line symbols span it at least one way.
            check(max(w, h) <= side + 2 * pen and max(w, h) >= side - 2 * pen - 2,
                  "symbol %d: a shape of %dx%d pixels for a %d-pixel symbol" % (s, w, h, side))
        if s == 1:
            centres = [((b[0] + b[2]) / 2, (b[1] + b[3]) / 2) for b in found]
    # Symbols 10 and 11 are a horizontal and a vertical line.
    h10 = blobs(mask(rgb("xy10.png"), green))
    v11 = blobs(mask(rgb("xy11.png"), green))
    check(all(b[3] - b[1] <= pen + 1 for b in h10), "symbol 10 is not a horizontal line")
    check(all(b[2] - b[0] <= pen + 1 for b in v11), "symbol 11 is not a vertical line")
    # A rectangle's outline leaves its middle unpainted (no fill asked).
    for b in blobs(mask(rgb("xy1.png"), green)):
        cx, cy = (b[0] + b[2]) // 2, (b[1] + b[3]) // 2
        check(not green(*rgb("xy1.png").getpixel((cx, cy))), "the rectangle is filled green")
        break
    for name in ("logy.png", "ts.png"):
        found = blobs(mask(rgb(name), green))
        check(len(found) == 8, "%s: %d green symbols, not 8" % (name, len(found)))
    # Without a symbol colour the outline is the line's blue: a square of
    # blue around each point, where the line alone is two pixels wide.
    plain = rgb("plain.png")
    for cx, cy in centres:
        ring = sum(1 for dx in range(-7, 8) for dy in (-6, 6)
                   if blue(*plain.getpixel((int(cx) + dx, int(cy) + dy))))
        check(ring >= 10, "no blue symbol outline around the point at (%d, %d)" % (cx, cy))
    check(len(mask(rgb("plain.png"), green)) == 0, "green appears without a green symbol colour")
    check(len(blobs(mask(rgb("long.png"), green))) >= 1, "the long line shows no symbols")


LEGEND = """
struct plotControl p;
p = plotGetDefaults("xy");
p.lineColors = "#ff0000" $| "#0000ff" $| "#00b000";
p.lineStyles = 1 | 2 | 1;
p.lineWidths = 2;
p.symbols = -1 | -1 | 2;
p.symbolSizes = 6;
p.legendBorder.color = "#ff00ff";
p.legendBorder.width = 1;
p.legendBorder.style = 1;
p.legendTitle.text = "Curves";
p.legendTitle.color = "#000000";
plotSetLegend(&p, "Red" $| "Blue" $| "Green", "%s");
x = seqa(1, 1, 6);
plotXY(p, x, (x ~ x ~ x) .* (1 ~ 2 ~ 3));
plotSave("%s.png", 640|480, "px", 96);
plotSave("%s.svg", 640|480, "px", 96);
"""

BARS = """
struct plotControl b;
b = plotGetDefaults("bar");
b.fillColors = "#ffa500";
b.legendBorder.color = "#ff00ff";
b.legendBorder.width = 1;
b.legendBorder.style = 1;
plotSetLegend(&b, "Sales", "top right");
plotBar(b, seqa(1, 1, 4), 3|5|2|4);
plotSave("bars.png", 640|480, "px", 96);
"""


def frame(image):
    f = box_of(mask(image, magenta))
    check(f is not None, "no legend frame (magenta border) drawn")
    return f


def legend_keys(torvik):
    run(torvik, (LEGEND % ("top left", "keys", "keys")) + BARS)
    image = rgb("keys.png")
    f = frame(image)
    if not f:
        return
    inner = lambda test: [p for p in mask(image, test) if inside(f, *p)]
    # Each key is its curve's line in its colour; the green one carries its
    # diamond, which makes it taller than a line.
    check(len(inner(red)) >= 10, "no red key inside the legend frame %s" % (f,))
    check(len(inner(blue)) >= 5, "no blue key inside the legend frame %s" % (f,))
    g = box_of(inner(green))
    check(g is not None and g[3] - g[1] >= 6, "no green key with its symbol inside the frame")
    # The blue curve is dashed, and so is its key: a gap along its line.
    b = inner(blue)
    if b:
        row = max(set(y for _, y in b), key=lambda y: sum(1 for p in b if p[1] == y))
        xs = sorted(x for x, y in b if y == row)
        check(any(x2 - x1 > 1 for x1, x2 in zip(xs, xs[1:])), "the dashed curve's key is solid")
    # The title stands inside the frame, above the entries.
    texts = {t: (x, y) for t, x, y in svg_texts("keys.svg")}
    check("Curves" in texts and inside(f, *texts["Curves"], margin=1),
          "the legend title is not inside the frame %s: %s" % (f, texts.get("Curves")))
    if "Curves" in texts and "Red" in texts:
        check(texts["Curves"][1] < texts["Red"][1], "the title is not above the entries")
    # A bar's key is its fill.
    bars = rgb("bars.png")
    bf = frame(bars)
    if bf:
        fill = [p for p in mask(bars, orange) if inside(bf, *p)]
        check(len(fill) >= 30, "the bar's key shows %d pixels of its fill" % len(fill))


def legend_layout(torvik):
    short = LEGEND % ("top left", "short", "short")
    long = (LEGEND % ("top left", "long", "long")).replace(
        '"Red" $| "Blue" $| "Green"',
        '"a rather long first label" $| "the second label, longer still" $| "third"')
    run(torvik, short + long)
    rows = []
    for name in ("short", "long"):
        image = rgb(name + ".png")
        f = frame(image)
        if not f:
            return
        # The frame holds every entry: each key and each label text.
        for test, colour in ((red, "red"), (blue, "blue"), (green, "green")):
            keys = mask(image, test)
            kept = [p for p in keys if inside(f, *p)]
            outside_frame = [p for p in keys if p[1] < f[3] + 20 and p[0] < f[2] + 20
                             and not inside(f, *p)]
            check(kept, "%s: the %s entry is cut off the frame %s" % (name, colour, f))
            check(not outside_frame or len(kept) > 5,
                  "%s: the %s key reaches out of the frame" % (name, colour))
        labels = [t for t in svg_texts(name + ".svg") if t[0] not in ("", "Curves")]
        in_frame = [t for t in labels if inside(f, t[1], t[2], margin=1)]
        check(len(in_frame) == 3, "%s: %d of 3 labels inside the frame %s" %
              (name, len(in_frame), f))
        # Top left: the entries stand side by side, in one row.
        ys = sorted(set(round(t[2]) for t in in_frame))
        rows.append(len(ys))
    check(rows == [1, 1], "entries rows by label length: %s, not one row each" % rows)


def calendar_x(texts, dates):
    """The x of the labels that name these dates; missing labels are None."""
    at = {}
    for t, x, _ in texts:
        at.setdefault(t, x)
    return [at.get(d) for d in dates]


def msecs(y, m, d=1):
    return datetime(y, m, d, tzinfo=timezone.utc).timestamp() * 1000


def date_axes(torvik):
    run(torvik, """
plotTS(2001, 1, seqa(1, 1, 6));
plotSave("years.svg", 640|400, "px", 96);
plotTS(200101, 12, seqa(1, 1, 24));
plotSave("months.svg", 640|400, "px", 96);
plotSave("months.png", 640|400, "px", 96);
plotTS(200101, 4, seqa(1, 1, 8));
plotSave("quarters.svg", 640|400, "px", 96);
""")
    for name in ("years", "months", "quarters"):
        texts = svg_texts(name + ".svg")
        check(not any("..." in t or "\u2026" in t for t, _, _ in texts),
              "%s: a label is cut to an ellipsis: %s" % (name, [t for t, _, _ in texts]))
    # Yearly: each label once, on 1 January of its year (ticks every second
    # year for six years).
    years = [t for t, _, _ in svg_texts("years.svg") if re.fullmatch(r"\d{4}", t)]
    check(len(years) == len(set(years)) and len(years) >= 3,
          "yearly labels %s: not distinct years" % years)
    check(all(2001 <= int(y) <= 2006 for y in years), "yearly labels %s" % years)
    # Monthly: labels every third month, placed by the days between them
    # (January to April is 90 days, April to July 91, July to October 92).
    months = svg_texts("months.svg")
    dates = ["2001-04", "2001-07", "2001-10", "2002-01", "2002-04", "2002-07"]
    xs = calendar_x(months, dates)
    check(None not in xs, "monthly labels %s lack some of %s" % ([t for t, _, _ in months], dates))
    if None not in xs:
        ts = [msecs(int(d[:4]), int(d[5:])) for d in dates]
        scale = (xs[-1] - xs[0]) / (ts[-1] - ts[0])
        for d, x, t in zip(dates, xs, ts):
            check(abs(xs[0] + (t - ts[0]) * scale - x) < 0.6,
                  "the label %s stands at %.2f, not at its date (%.2f)"
                  % (d, x, xs[0] + (t - ts[0]) * scale))
    # Quarterly: the quarter code reads as the quarter.
    quarters = [t for t, _, _ in svg_texts("quarters.svg") if "Q" in t]
    check(quarters[:4] == ["2001-Q1", "2001-Q3", "2002-Q1", "2002-Q3"],
          "quarter labels %s" % quarters)


def legend_outside(torvik):
    # An outside legend stands in the room its graph gave up for it, also
    # in pictures smaller than the canvas: its frame keeps clear of the
    # curves and of the axes' tick labels.
    program = ""
    for place in ("bottom outside", "top left outside", "right outside"):
        name = place.replace(" ", "_")
        legend = LEGEND % (place, name, name)
        program += legend.replace('"%s.png", 640|480' % name, '"%s.png", 400|300' % name) \
                         .replace('"%s.svg", 640|480' % name, '"%s.svg", 400|300' % name)
    run(torvik, program)
    for place in ("bottom outside", "top left outside", "right outside"):
        name = place.replace(" ", "_")
        image = rgb(name + ".png")
        # The frame's line shrinks with the legend to less than a pixel:
        # it shows as a pale magenta.
        f = box_of(mask(image, lambda r, g, b: r > 200 and b > 200 and min(r, b) - g > 40))
        if not check(f is not None, "%s: no legend frame drawn" % name):
            continue
        curves = [p for test in (red, blue, green) for p in mask(image, test)
                  if not inside(f, *p, margin=2)]
        c = box_of(curves)
        check(c and (f[0] > c[2] or f[2] < c[0] or f[1] > c[3] or f[3] < c[1]),
              "%s: the legend frame %s overlaps the curves %s" % (name, f, c))
        ticks = [t for t in svg_texts(name + ".svg") if re.fullmatch(r"\d+\.\d", t[0])]
        check(len(ticks) >= 6, "%s: tick labels %s" % (name, ticks))
        covered = [t for t in ticks if inside(f, t[1], t[2], margin=1)]
        check(not covered, "%s: the legend frame %s covers the tick labels %s" % (name, f, covered))


def contour_labels(torvik):
    # Level lines that end at the plot's right edge carry their labels
    # where they fit whole: no text runs past the picture's right edge
    # (a digit is at least 6 pixels wide at the default size).
    run(torvik, """
x = seqa(0, 0.25, 17)';
y = seqa(0, 0.25, 13);
plotContour(x, y, y + 0 * x);
plotSave("levels.svg", 640|400, "px", 96);
""")
    texts = [t for t in svg_texts("levels.svg") if re.fullmatch(r"[\d.]+", t[0])]
    levels = [t for t in texts if t[1] > 480 and t[0] not in ("3.20", "4.00")]
    check(len(levels) >= 5, "level labels at the right: %s" % levels)
    past = [t for t in texts if t[1] + 6 * len(t[0]) > 640]
    check(not past, "texts running past the right edge: %s" % past)


TICKS = """
struct plotControl p;
p = plotGetDefaults("xy");
p.xAxis.ticsPosition = %d;
p.yAxis.ticsPosition = %d;
plotXY(p, seqa(1, 1, 8), seqa(1, 1, 8));
plotSave("ticks%d.png", 400|300, "px", 96);
"""


def ticks_position(torvik):
    run(torvik, "".join(TICKS % (k, k, k) for k in range(3)))
    images = [rgb("ticks%d.png" % k) for k in range(3)]
    names = ["outside", "inside", "hidden"]
    data = [im.tobytes() for im in images]
    for i in range(3):
        for j in range(i + 1, 3):
            check(data[i] != data[j], "ticks %s and %s give the same picture" %
                  (names[i], names[j]))
    # The x axis line: the darkest row of the lower half.
    w, h = images[2].size
    dark_rows = [(sum(1 for x in range(w) if dark(*images[2].getpixel((x, y)))), y)
                 for y in range(h // 2, h)]
    axis_y = max(dark_rows)[1]
    below = lambda a, b: [(x, y) for y in range(h // 2, h) for x in range(w)
                          if a.getpixel((x, y)) != b.getpixel((x, y))]
    outside_diff = below(images[0], images[2])
    inside_diff = below(images[1], images[2])
    # Beside the hidden ticks' picture, the outside ticks add pixels under
    # the axis line and the inside ones above it (away from the corner,
    # where the y axis' lowest tick lies on the x axis line).
    away = lambda points: [(x, y) for x, y in points if x > w // 5]
    check(away(outside_diff) and all(y > axis_y - 1 for x, y in away(outside_diff)),
          "outside ticks are not under the x axis line (row %d)" % axis_y)
    check(away(inside_diff) and all(y < axis_y + 1 for x, y in away(inside_diff)),
          "inside ticks are not above the x axis line (row %d)" % axis_y)


def short_value_axis(torvik):
    run(torvik, """
plotXY(seqa(1, 1, 8), sin(seqa(1, 1, 8)));
plotSave("short.svg", 500|150, "px", 96);
plotXY(seqa(1000, 1000, 8), sin(seqa(1, 1, 8)));
plotSave("narrow.svg", 220|300, "px", 96);
""")
    texts = [t for t, _, _ in svg_texts("short.svg")]
    numbers = [t for t in texts if re.fullmatch(r"-?\d+\.\d+", t)]
    check(not any("..." in t or "\u2026" in t for t in texts),
          "labels cut to an ellipsis: %s" % texts)
    # Both axes keep labels: the x axis' eight and at least two of y.
    check(len(numbers) >= 10, "only these labels show: %s" % numbers)
    # A narrow graph: the x axis keeps whole labels, its first and last.
    narrow = [t for t, _, _ in svg_texts("narrow.svg")]
    check(not any("..." in t or "\u2026" in t for t in narrow),
          "narrow: labels cut to an ellipsis: %s" % narrow)
    check("1000.0" in narrow and "8000.0" in narrow, "narrow: the x labels are %s" % narrow)


def polar_orientation(torvik):
    # Two rays from the centre: red at the angle 0, blue at pi/2. The angle
    # 0 points up and angles grow clockwise, so the blue ray points right.
    run(torvik, """
struct plotControl p;
p = plotGetDefaults("polar");
p.lineColors = "#ff0000" $| "#0000ff";
p.lineWidths = 4;
plotPolar(p, (0 | 1) ~ (0 | 1), (0 | 0) ~ (pi / 2 | pi / 2));
plotSave("polar.png", 400|400, "px", 96);
""")
    image = rgb("polar.png")
    up = box_of(mask(image, red))
    right = box_of(mask(image, blue))
    if not (check(up, "no red ray") and check(right, "no blue ray")):
        return
    # box_of: (left, top, right, bottom)
    check(up[2] - up[0] < 12 and up[3] - up[1] > 60,
          "the ray at the angle 0 is not vertical: %s" % (up,))
    check(right[3] - right[1] < 12 and right[2] - right[0] > 60,
          "the ray at pi/2 is not horizontal: %s" % (right,))
    centre_x, centre_y = (up[0] + up[2]) / 2, up[3]
    check(abs(right[0] - centre_x) < 10 and abs((right[1] + right[3]) / 2 - centre_y) < 10,
          "the rays do not meet at the centre: %s and %s" % (up, right))
    # Up and to the right of the centre, not down or to the left.
    check(up[1] < centre_y - 60, "the ray at the angle 0 does not point up: %s" % (up,))
    check(right[2] > centre_x + 60, "the ray at pi/2 does not point right: %s" % (right,))
    # The help page of plotPolar says so too.
    page = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "doc",
                        "reference", "09-graphs.md")
    with open(page, encoding="utf-8") as f:
        section = f.read().split("## plotPolar, plotAddPolar", 1)[-1].split("\n## ", 1)[0]
    words = " ".join(section.split())
    check("clockwise from the top" in words and "counter-clockwise" not in words,
          "the plotPolar page does not say that angles go clockwise from the top")


def x_runs(points, least=1):
    """The runs of neighbouring columns that hold at least `least` of the
    points, as (first, last) pairs."""
    counts = {}
    for x, _ in points:
        counts[x] = counts.get(x, 0) + 1
    runs = []
    for x in sorted(c for c, n in counts.items() if n >= least):
        if runs and x == runs[-1][1] + 1:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return [tuple(r) for r in runs]


BOX_STYLE = """
struct plotControl p;
p = plotGetDefaults("box");
p.fillColors = "#ffa500";
p.lineColors = "#000000";
"""


def box_columns(torvik):
    # One box per column of y, whatever the shape of the group labels: a
    # row of texts, a column of texts, a row and a column of numbers.
    shapes = [("row", '"a" $~ "b" $~ "c"'), ("column", '"a" $| "b" $| "c"'),
              ("numbers_row", "1 ~ 2 ~ 3"), ("numbers_column", "1 | 2 | 3")]
    prog = [BOX_STYLE, "y = { 1 4 2, 2 5 3, 3 9 4, 2 6 3 };"]
    for name, groups in shapes:
        prog.append('plotBox(p, %s, y);' % groups)
        prog.append('plotSave("box_%s.png", 640|480, "px", 96);' % name)
        prog.append('plotSave("box_%s.svg", 640|480, "px", 96);' % name)
    # The example of the plotBox help page, without a plotControl.
    prog.append('plotBox("a" $~ "b", { 1 4, 2 5, 3 9 });')
    prog.append('plotSave("box_help.svg", 640|480, "px", 96);')
    prog.append('plotSave("box_help.png", 640|480, "px", 96);')
    run(torvik, "\n".join(prog), keep=["box_row.png", "box_help.png"])
    for name, _ in shapes:
        boxes = x_runs(mask(rgb("box_%s.png" % name), orange), least=10)
        check(len(boxes) == 3, "%s labels: %d boxes drawn, not 3: %s" % (name, len(boxes), boxes))
        texts = [t for t, _, _ in svg_texts("box_%s.svg" % name)]
        want = ["1", "2", "3"] if name.startswith("numbers") else ["a", "b", "c"]
        check(all(w in texts for w in want), "%s labels: the axis shows %s" % (name, texts))
    texts = [t for t, _, _ in svg_texts("box_help.svg")]
    check("a" in texts and "b" in texts, "the help page's example labels its boxes %s" % texts)
    # Fewer labels than columns: an error that says so, not boxes that
    # share a label.
    for groups in ('"a" $~ "b"', '"a" $| "b"', "1 ~ 2"):
        out = run_error(torvik, BOX_STYLE + 'plotBox(p, %s, { 1 4 2, 2 5 3, 3 9 4 });' % groups)
        check("G0520" in out, "%s against three columns: %s" % (groups, out[-300:]))


def scatter_extremes(torvik):
    # Points at the four corners and the middle of each edge, where the
    # axes' ranges end: every marker is drawn whole, over the frame, in
    # PNG (its pixels) as in SVG (its shapes).
    run(torvik, """
struct plotControl p;
p = plotGetDefaults("scatter");
p.lineColors = "#00b000";
p.symbolLineColors = "#00b000";
p.symbolSizes = 10;
x = { -3.2, 1.9, -3.2, 1.9, -0.65, -0.65, -3.2, 1.9, -0.65 };
y = { -5.6, -5.6, 6, 6, -5.6, 6, 0.2, 0.2, 0.2 };
plotScatter(p, x, y);
plotSave("extremes.png", 640|480, "px", 96);
plotSave("extremes.svg", 640|480, "px", 96);
plotSave("extremes667.png", 667|500, "px", 96);
plotSave("extremes667.svg", 667|500, "px", 96);
plotSave("extremes144.png", 640|480, "px", 144);
plotSave("extremes144.svg", 640|480, "px", 144);
plotSave("extremes150.png", 640|480, "px", 150);
plotSave("extremes150.svg", 640|480, "px", 150);
""", keep=["extremes.png", "extremes144.png"])
    # The numbers of the two axes at the lower left corner ("-5.6" of the
    # heights, "-3.2" of the x axis) stand half a digit's height apart at
    # least, so that they do not read as one.
    texts = {t: (x, y) for t, x, y in svg_texts("extremes.svg")}
    if check("-5.6" in texts and "-3.2" in texts, "corner numbers: %s" % sorted(texts)):
        low, first = ink_box_of("-5.6", *texts["-5.6"]), ink_box_of("-3.2", *texts["-3.2"])
        gap = max(first[0] - low[2], low[0] - first[2], first[1] - low[3], low[1] - first[3])
        check(gap >= 0.35 * 13.3333, "the corner numbers -5.6 and -3.2 stand %.1f pixels apart"
              % gap)
    found = blobs(mask(rgb("extremes.png"), green))
    check(len(found) == 9, "%d green markers, not 9: %s" % (len(found), found))
    if found:
        sizes = [(b[2] - b[0], b[3] - b[1]) for b in found]
        big = max(max(s) for s in sizes)
        cut = [b for b, s in zip(found, sizes) if min(s) < big - 2]
        check(not cut, "markers cut at the frame: %s (whole ones are %d pixels)" % (cut, big))
    # The markers at the axes' ends reach past the axis lines by half their
    # size: the tick labels beside the axes keep clear of them, at an odd
    # canvas size and at the resolutions of scaled screens too (where the
    # picture is the one laid out at 96 dpi, scaled).
    for name in ("extremes", "extremes667", "extremes144", "extremes150"):
        markers = blobs(mask(rgb(name + ".png"), green))
        check(len(markers) == 9, "%s: %d green markers, not 9" % (name, len(markers)))
        for text, x, y, size in shown_texts(name + ".svg"):
            if not re.fullmatch(r"-?[\d.]+", text):
                continue
            box = ink_box_of(text, x, y, size)
            over = [b for b in markers if b[0] <= box[2] and box[0] <= b[2] and
                    b[1] <= box[3] and box[1] <= b[3]]
            check(not over, "%s: the label %r %s touches the markers %s" % (
                name, text, tuple(round(v) for v in box), over))


def contour_legend(torvik):
    # The row of level keys stands above the plot, clear of the level
    # lines' labels and of the y axis' top tick label, at two sizes.
    prog = ["x = seqa(0, 0.25, 17)';", "y = seqa(0, 0.25, 13);"]
    for w, h in ((640, 480), (812, 449)):
        prog.append("plotContour(x, y, sin(y) .* cos(x) * 8);")
        prog.append('plotSave("levels%d.svg", %d|%d, "px", 96);' % (w, w, h))
        prog.append('plotSave("levels%d.png", %d|%d, "px", 96);' % (w, w, h))
    run(torvik, "\n".join(prog), keep=["levels640.png", "levels812.png"])
    for w in (640, 812):
        texts = [t for t in svg_texts("levels%d.svg" % w) if re.fullmatch(r"-?[\d.]+", t[0])]
        # The y axis' labels stand at the left edge, one above another.
        left = min(t[1] for t in texts)
        ticks = [t for t in texts if abs(t[1] - left) < 8 and t[0].endswith("0")]
        top_tick = min(t[2] for t in ticks) if ticks else None
        # The legend's first row: the baseline that most texts share.
        rows = {}
        for t in texts:
            rows.setdefault(round(t[2]), []).append(t)
        first = min((y for y, r in rows.items() if len(r) >= 5 and y < 300), default=None)
        if not check(first is not None and top_tick is not None,
                     "%d: no legend row or tick labels in %s" % (w, texts)):
            continue
        # Labels are 13 pixels high: the row's baseline stands above the
        # top tick label's top, so the whole row is above the plot.
        check(first < top_tick - 16, "%d: the level legend (baseline %d) is drawn over the plot, "
              "whose top tick label stands at %d" % (w, first, top_tick))


def ink_box_of(text, x, y, size=13.3333):
    """The box of a text's glyphs in the default font (DejaVu Sans), from
    its baseline's start: measured at 100 pixels and scaled."""
    from PIL import ImageFont
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 100)
    left, top, right, bottom = font.getbbox(text, anchor="ls")
    k = size / 100.0
    return (x + left * k, y + top * k, x + right * k, y + bottom * k)


def text_box(text, x, y, size=13.3333):
    """The box a label of the default font takes: from its baseline up by
    the digits' height, as wide as its characters."""
    return (x, y - 0.75 * size, x + 0.62 * size * len(text), y)


def polar_labels(torvik):
    # Curves through the centre and across the line of the angle 0: the
    # radial axis' labels stand where no curve runs under them.
    run(torvik, """
struct plotControl p;
p = plotGetDefaults("polar");
p.lineColors = "#ff0000";
p.lineWidths = 2;
t = seqa(0, 0.05, 126);
plotPolar(p, 2 * abs(sin(t)), t);
plotSave("polar_sin.png", 640|480, "px", 96);
plotSave("polar_sin.svg", 640|480, "px", 96);
plotPolar(p, 1 + t / 3, t);
plotSave("polar_spiral.png", 640|480, "px", 96);
plotSave("polar_spiral.svg", 640|480, "px", 96);
plotPolar(p, 2 * abs(sin(t)), t);
plotSave("polar_small.png", 427|320, "px", 96);
plotSave("polar_small.svg", 427|320, "px", 96);
plotSave("polar_144.png", 640|480, "px", 144);
plotSave("polar_144.svg", 640|480, "px", 144);
""", keep=["polar_sin.png", "polar_spiral.png", "polar_144.png"])
    # On a small chart (and at 144 dpi, the chart laid out at two thirds of
    # the canvas and scaled) the circles stand closer than the numbers are
    # high: a number shows at every second tick or fewer, none over
    # another or on the curve.
    for name in ("polar_small", "polar_144"):
        curve = mask(rgb(name + ".png"), red)
        found = [(t, ink_box_of(t, x, y, size)) for t, x, y, size in shown_texts(name + ".svg")
                 if re.fullmatch(r"\d+\.\d\d", t)]
        check(len(found) >= 3, "%s: radial labels %s" % (name, found))
        for i, (text, box) in enumerate(found):
            under = [p for p in curve if inside(box, *p, margin=1)]
            check(not under, "%s: the curve runs through the label %s" % (name, text))
            for other, them in found[i + 1:]:
                apart = (box[2] < them[0] or them[2] < box[0] or
                         box[3] < them[1] or them[3] < box[1])
                check(apart, "%s: the labels %s and %s touch" % (name, text, other))
    for name in ("polar_sin", "polar_spiral"):
        curve = mask(rgb(name + ".png"), red)
        labels = [t for t in svg_texts(name + ".svg") if re.fullmatch(r"\d+\.\d\d", t[0])]
        check(len(labels) >= 5, "%s: radial labels %s" % (name, labels))
        # The angles' numbers (whole degrees) around the outer circle.
        angles = [t for t in svg_texts(name + ".svg") if re.fullmatch(r"\d+", t[0])]
        check(len(angles) >= 8, "%s: angle labels %s" % (name, angles))
        for text, x, y in labels:
            box = text_box(text, x, y)
            under = [p for p in curve if inside(box, *p, margin=1)]
            check(not under, "%s: the curve runs through the label %s at (%d, %d)"
                  % (name, text, x, y))
            for angle, ax, ay in angles:
                other = text_box(angle, ax, ay)
                apart = (box[2] < other[0] or other[2] < box[0] or
                         box[3] < other[1] or other[3] < box[1])
                check(apart, "%s: the label %s at (%d, %d) stands over the angle %s"
                      % (name, text, x, y, angle))


def longest_piece(lines):
    """The longest straight piece of the lines (lists of points)."""
    return max((math.dist(a, b) for run in lines for a, b in zip(run, run[1:])), default=0)


def polar_step_bound(radii, angles, size):
    """The longest piece, in pixels, that a polar line of these points can
    have on a canvas of that size drawn in the order of its points: the
    plot's radius is at most half the canvas' smaller side and spans at
    least the radii's range, so neighbours are no farther apart than that
    radius times the angle's step plus the radius' step in its scale."""
    r_px = min(size) / 2.0
    turn = max(abs(b - a) for a, b in zip(angles, angles[1:]))
    rise = max(abs(b - a) for a, b in zip(radii, radii[1:]))
    span = max(radii) - min(radii)
    return r_px * (turn + (rise / span if span > 0 else 0))


# Polar curves past a whole turn: (name, angles (start, step, count),
# radius as an expression in t, whether the curve reaches far out on every
# side). Each is drawn as one line in the order of its points, never joined
# back through the centre where its angles pass a whole turn, and drawn
# whole: negative angles too, a turn on. Negative radii stand across the
# centre.
POLAR_TURNS = [
    ("spiral", (0, 0.05, 252), "t", True),
    ("three_turns", (0, 0.05, 380), "2 + sin(3 * t)", True),
    ("backwards", (12.55, -0.05, 252), "t", True),
    ("negative_angles", (-12.55, 0.05, 252), "13 + t", True),
    ("negative_radii", (0, 0.05, 252), "t - 6", False),
    ("coarse", (0, 0.4, 40), "1 + t / 4", True),
]


def polar_turns(torvik):
    prog = ['struct plotControl p; p = plotGetDefaults("polar");',
            'p.lineColors = "#ff0000"; p.lineWidths = 2;']
    for name, (start, step, n), radius, _ in POLAR_TURNS:
        prog.append("t = seqa(%r, %r, %d);" % (start, step, n))
        prog.append("plotPolar(p, %s, t);" % radius)
        prog.append('plotSave("turns_%s.png", 640|480, "px", 96);' % name)
        prog.append('plotSave("turns_%s.svg", 640|480, "px", 96);' % name)
    # A single point: its marker, and no line.
    prog.append('p.symbols = 1; p.symbolSizes = 12; p.symbolLineColors = "#ff0000";')
    prog.append("plotPolar(p, 2, 1);")
    prog.append('plotSave("turns_single.png", 640|480, "px", 96);')
    prog.append('plotSave("turns_single.svg", 640|480, "px", 96);')
    run(torvik, "\n".join(prog), keep=["turns_spiral.png", "turns_three_turns.png",
                                        "turns_negative_radii.png", "turns_single.png"])
    env = {"sin": math.sin}
    for name, (start, step, n), radius, round_ in POLAR_TURNS:
        angles = [start + step * i for i in range(n)]
        radii = [eval(radius, env, {"t": t}) for t in angles]
        lines = stroked_lines("turns_%s.svg" % name, "#ff0000")
        if not check(lines, "turns_%s: no line drawn" % name):
            continue
        # The curve reaches far out on every side.
        curve = box_of(list(mask(rgb("turns_%s.png" % name), red)))
        check(not round_ or curve and min(curve[2] - curve[0], curve[3] - curve[1]) >= 0.6 * 480,
              "turns_%s: the curve takes only %s of the picture" % (name, curve))
        longest, bound = longest_piece(lines), polar_step_bound(radii, angles, (640, 480))
        check(longest <= 1.5 * bound + 2,
              "turns_%s: a piece of the line %.0f px long, its points are at most %.0f apart"
              % (name, longest, bound))
    marker = mask(rgb("turns_single.png"), red)
    check(len(marker) >= 12, "turns_single: the point's marker is not drawn (%d pixels)"
          % len(marker))
    check(longest_piece(stroked_lines("turns_single.svg", "#ff0000")) == 0,
          "turns_single: a line drawn for a single point")


def pdf_words(path):
    """The words of a PDF page with their boxes in points, and the page's
    size: ([(word, x0, y0, x1, y1)], (width, height))."""
    done = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, text=True,
                          timeout=60)
    page = re.search(r'<page width="([\d.]+)" height="([\d.]+)"', done.stdout)
    words = [(m.group(5), float(m.group(1)), float(m.group(2)), float(m.group(3)),
              float(m.group(4)))
             for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                                  r'yMax="([\d.]+)">([^<]*)</word>', done.stdout)]
    return words, (float(page.group(1)), float(page.group(2))) if page else None


EXPORT_DPIS = [72, 96, 144, 192, 300]


def export_dpi(torvik):
    # One graph, 4 x 3 inches, saved as PNG, JPEG, SVG and PDF at several
    # resolutions: each picture is the one at the screen's resolution (the
    # save at 0 dpi) scaled by dpi / the screen's, texts, lines and margins
    # alike, so that a text has its size in points at the export's
    # resolution in every format; within a twentieth of the screen's the
    # picture is the screen's drawing. Pixel sizes are a picture's own.
    prog = ['struct plotControl p; p = plotGetDefaults("xy");',
            'p.title.text = "Resolution";',
            "plotXY(p, seqa(0, 1, 11), seqa(0, 1, 11) .* seqa(0, 1, 11));"]
    for dpi in [0] + EXPORT_DPIS:
        for kind in ("png", "jpg", "svg", "pdf"):
            prog.append('plotSave("dpi%d.%s", 4|3, "in", %d);' % (dpi, kind, dpi))
    run(torvik, "\n".join(prog), keep=["dpi192.png", "dpi72.png"])
    base = rgb("dpi0.png")
    screen = base.size[0] / 4.0
    check(base.size == (round(4 * screen), round(3 * screen)), "dpi0.png: %s pixels" % (base.size,))
    base_grey = list(base.convert("L").getdata())
    base_texts = [t for t in svg_texts("dpi0.svg") if t[0]]
    base_sizes = {t: s for t, _, _, s in shown_texts("dpi0.svg") if t}
    base_words, _ = pdf_words("dpi0.pdf")
    check(any(w[0] == "Resolution" for w in base_words), "dpi0.pdf: no title among %s"
          % base_words[:5])
    for dpi in EXPORT_DPIS:
        k = dpi / screen
        own = abs(k - 1) < 0.05
        size = (round(4 * dpi), round(3 * dpi))
        for kind in ("png", "jpg"):
            name = "dpi%d.%s" % (dpi, kind)
            image = rgb(name)
            if not check(image.size == size, "%s: %s pixels, not %s" % (name, image.size, size)):
                continue
            if own:
                continue
            # Brought back to the screen's resolution, the picture is the
            # one drawn there: where either shows ink, their greys differ by
            # little (a picture whose texts kept their pixels differs by
            # over 120; a JPEG's blur adds some).
            back = list(image.convert("L").resize(base.size, Image.LANCZOS).getdata())
            inked = [(a, b) for a, b in zip(back, base_grey) if a < 200 or b < 200]
            diff = sum(abs(a - b) for a, b in inked) / max(1, len(inked))
            check(diff <= (60 if kind == "png" else 75),
                  "%s: brought back to %d dpi it differs from dpi0.png by %.0f where inked"
                  % (name, screen, diff))
        name = "dpi%d.svg" % dpi
        texts = [t for t in svg_texts(name) if t[0]]
        check([t[0] for t in texts] == [t[0] for t in base_texts],
              "%s: texts %s" % (name, [t[0] for t in texts]))
        # The PDF's page is 4 x 3 inches.
        pdf = "dpi%d.pdf" % dpi
        words, page = pdf_words(pdf)
        check(page and abs(page[0] - 288) < 0.5 and abs(page[1] - 216) < 0.5,
              "%s: a page of %s points" % (pdf, page))
        check([w[0] for w in words] == [w[0] for w in base_words],
              "%s: words %s" % (pdf, [w[0] for w in words]))
        if own:
            continue
        for (text, x, y), (_, bx, by) in zip(texts, base_texts):
            check(abs(x - bx * k) <= 1.5 * k and abs(y - by * k) <= 1.5 * k,
                  "%s: %r at (%.1f, %.1f), at the screen's (%.1f, %.1f)" % (name, text, x, y, bx,
                                                                           by))
        for text, _, _, px in shown_texts(name):
            if text in base_sizes:
                check(abs(px - base_sizes[text] * k) <= 0.05 * base_sizes[text] * k,
                      "%s: %r is %.1f px, %.1f px at the screen's resolution"
                      % (name, text, px, base_sizes[text]))
        # The PDF's words where they are at the screen's resolution, in
        # points, and where the SVG has them, in points.
        for word, base_word in zip(words, base_words):
            check(all(abs(a - b) <= 0.6 for a, b in zip(word[1:], base_word[1:])),
                  "%s: %r at %s, at the screen's %s" % (pdf, word[0], word[1:], base_word[1:]))
        title = [t for t in texts if t[0] == "Resolution"]
        pdf_title = [w for w in words if w[0] == "Resolution"]
        if title and pdf_title:
            check(abs(title[0][1] * 72 / dpi - pdf_title[0][1]) <= 2,
                  "%s: the title at %.1f pt in the SVG, %.1f pt in the PDF"
                  % (name, title[0][1] * 72 / dpi, pdf_title[0][1]))


# Flat contour fields: (name, the field's one value, the legend asked for
# or None).
FLAT_CONTOURS = [
    ("three", "3", None),
    ("zero", "0", None),
    ("negative", "-2.5", None),
    ("large", "1e9", None),
    ("legend_asked", "3", "top right"),
    ("legend_bottom", "0", "bottom left"),
]


def contour_flat(torvik):
    # A field of one value has no levels: the graph draws no legend frame
    # without keys in it, nothing at all inside the plot (its axes and
    # tick labels stay outside this part of the picture).
    prog = ["x = seqa(0, 0.25, 17)'; y = seqa(0, 0.25, 13);"]
    for name, value, legend in FLAT_CONTOURS:
        prog.append('struct plotControl p; p = plotGetDefaults("contour");')
        if legend:
            prog.append('plotSetLegend(&p, "level", "%s");' % legend)
        prog.append("plotContour(p, x, y, 0 * y + 0 * x + %s);" % value)
        prog.append('plotSave("flat_%s.png", 640|480, "px", 96);' % name)
    run(torvik, "\n".join(prog), keep=["flat_three.png", "flat_legend_asked.png"])
    for name, _, _ in FLAT_CONTOURS:
        image = rgb("flat_%s.png" % name)
        inner = image.crop((58, 12, 634, 438))
        ink = ink_box(inner)
        check(ink is None, "flat_%s: something drawn inside the plot at %s (from (58, 12))"
              % (name, ink))


def ink_box(image, background=(255, 255, 255)):
    """The box of the pixels that are not the background."""
    w, h = image.size
    px = image.load()
    far = lambda c: sum(abs(a - b) for a, b in zip(c, background)) > 48
    xs = [x for x in range(w) if any(far(px[x, y]) for y in range(0, h, 2))]
    ys = [y for y in range(h) if any(far(px[x, y]) for x in range(0, w, 2))]
    return (min(xs), min(ys), max(xs), max(ys)) if xs and ys else None


def surface_fill(torvik):
    # A surface fills its canvas: its box with the tick numbers reaches the
    # picture's width or its height, and keeps inside it, on canvases wide,
    # tall and square, with a title and without.
    sizes = [(812, 449), (449, 812), (600, 600)]
    prog = ["x = seqa(-3, 0.25, 25)'; y = seqa(-3, 0.25, 25);"]
    for w, h in sizes:
        prog.append("plotSurface(x, y, sin(x) .* cos(y));")
        prog.append('plotSave("surface%dx%d.png", %d|%d, "px", 96);' % (w, h, w, h))
    prog.append("struct plotControl p; p = plotGetDefaults(\"surface\");")
    prog.append('p.title.text = "A surface";')
    prog.append("plotSurface(p, x, y, sin(x) .* cos(y));")
    prog.append('plotSave("surface_titled.png", 812|449, "px", 96);')
    run(torvik, "\n".join(prog), keep=["surface812x449.png", "surface_titled.png"])
    for name in ["surface%dx%d" % s for s in sizes] + ["surface_titled"]:
        image = rgb(name + ".png")
        w, h = image.size
        ink = ink_box(image)
        if not check(ink, "%s: nothing drawn" % name):
            continue
        iw, ih = ink[2] - ink[0] + 1, ink[3] - ink[1] + 1
        check(iw >= 0.9 * w or ih >= 0.9 * h,
              "%s: the drawing takes %dx%d of the %dx%d canvas" % (name, iw, ih, w, h))
        check(ink[0] >= 1 and ink[1] >= 1 and ink[2] <= w - 2 and ink[3] <= h - 2,
              "%s: the drawing %s reaches the canvas' edge" % (name, ink))


CASES = {f.__name__: f for f in (box_columns, scatter_extremes, contour_legend, polar_labels,
                                 surface_fill, line_symbols, legend_keys, legend_layout, legend_outside, contour_labels, date_axes,
                                 ticks_position, short_value_axis, polar_orientation, polar_turns,
                                 export_dpi, contour_flat)}


def main():
    global SCREENS
    torvik, case = sys.argv[1:3]
    torvik = os.path.abspath(torvik)
    if len(sys.argv) > 3:
        SCREENS = os.path.abspath(sys.argv[3])
        os.makedirs(SCREENS, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="orvik-pictures-") as work:
        # Qt's offscreen platform wants a run-time folder of the user's own.
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime
        os.chdir(work)
        CASES[case](torvik)
    for f in FAILURES:
        print("FAIL:", f)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
