"""Every graph kind of the plot commands against data at the edges, at four
scales, each picture read back by its pixels and its SVG texts.

sweep.py TORVIK [SCREENS] draws, for each kind (xy, scatter, bar and
horizontal bar, box, histogram, area, contour, polar, surface, time series,
error bars, log axes) and each edge its data can have (a single point, equal
values, extremes on the axes' ranges, missing values, labels as a row and as
a column, two and five series), one picture at 640 x 480 pixels, one at
960 x 540 and one at 667 x 500 (all at 96 dpi), and one at 640 x 480 at
144 dpi, and checks that
- the data are drawn, and none of them is cut at the picture's edge;
- no two texts (tick labels, legend entries, titles) touch, and no tick
  label stands on the data;
- every legend entry asked for shows;
- the drawing uses the canvas.
The data come from a seeded generator, the same on every run; the run is
bounded by the number of cases (a few seconds in all). It prints the counts
of cases and checks, each failed check, and exits 1 when one failed.
"""

import concurrent.futures
import math
import os
import random
import re
import subprocess
import sys
import tempfile

import numpy
from PIL import Image, ImageFont

from svg_text import shown_texts, stroked_lines

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402  (the picture helpers)

SEED = 177
# Three canvases at 96 dpi: the default size, a wide one half as large
# again, and one of an odd size, whose axes' ends fall between pixels; and
# the default size at 144 dpi, whose texts take half as much room again.
# (Saved at another resolution, a picture is the one drawn as on the
# screen scaled, texts and all; graphics.pictures.export_dpi checks that.)
SCALES = [((640, 480), 96), ((960, 540), 96), ((667, 500), 96), ((640, 480), 144)]
# Saturated series colours no axis, grid or text uses.
COLOURS = ["#e00000", "#0000e0", "#00a000", "#e000e0", "#e08000"]
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

FAILURES = []
CHECKS = [0]


def check(condition, message):
    CHECKS[0] += 1
    if not condition:
        FAILURES.append(message)
    return condition


def matrix(rows):
    """An Orvik matrix literal of a list of rows (None is a missing value)."""
    def cell(v):
        return "miss()" if v is None else repr(round(v, 4))
    if all(len(r) == 1 for r in rows) and any(v is None for r in rows for v in r):
        # Missing values need an expression: a column built of concatenations.
        return "(" + " | ".join(cell(r[0]) for r in rows) + ")"
    if any(v is None for r in rows for v in r):
        cols = list(zip(*rows))
        return "(" + " ~ ".join("(" + " | ".join(cell(v) for v in c) + ")" for c in cols) + ")"
    return "{ " + ", ".join(" ".join(cell(v) for v in r) for r in rows) + " }"


def labels(names, shape):
    join = " $~ " if shape == "row" else " $| "
    return join.join('"%s"' % n for n in names)


def series_data(rng, n, k, variant):
    """n rows of k series for a variant: equal values, missing values, or
    random values whose extremes lie on the axes' ranges."""
    if variant == "equal":
        return [[2.5] * k for _ in range(n)]
    rows = [[round(rng.uniform(-5, 9), 2) for _ in range(k)] for _ in range(n)]
    if variant == "missing":
        rows[n // 2][0] = None
    return rows


STYLE = """struct plotControl p;
p = plotGetDefaults("%s");
p.lineColors = %s;
p.fillColors = %s;
p.symbolLineColors = %s;
"""


def style(kind, k, legend):
    colours = " $| ".join('"%s"' % c for c in COLOURS[:max(k, 1)])
    out = STYLE % (kind, colours, colours, colours)
    if legend:
        out += 'plotSetLegend(&p, %s, "top right");\n' % " $| ".join(
            '"%s"' % n for n in legend)
    return out


def cases():
    """(name, program, legend texts, options) of every case."""
    rng = random.Random(SEED)
    out = []

    def add(name, program, legend=(), **options):
        out.append((name, program, list(legend), options))

    line_variants = ["single", "equal", "extremes", "missing", "series2", "series5"]
    for kind, call, defaults in [("xy", "plotXY", "xy"), ("scatter", "plotScatter", "scatter"),
                                 ("area", "plotArea", "area"), ("logx", "plotLogX", "xy"),
                                 ("logy", "plotLogY", "xy"), ("loglog", "plotLogLog", "xy")]:
        for variant in line_variants:
            # An area needs two points to have one.
            if variant in ("missing", "single") and kind == "area":
                continue
            k = {"series2": 2, "series5": 5}.get(variant, 1)
            n = 1 if variant == "single" else 12
            rows = series_data(rng, n, k, variant)
            xs = [[float(i + 1)] for i in range(n)]
            if kind.startswith("log") or kind == "loglog":
                rows = [[None if v is None else abs(v) + 0.5 for v in r] for r in rows]
            names = ["series %d" % (i + 1) for i in range(k)] if k > 1 else []
            symbols = "p.symbols = 1;\np.symbolSizes = 8;\n" if kind in ("xy", "logx", "logy",
                                                                            "loglog") else ""
            add("%s_%s" % (kind, variant),
                style(defaults, k, names) + symbols +
                "%s(p, %s, %s);" % (call, matrix(xs), matrix(rows)), names)
    for kind, call in [("bar", "plotBar"), ("barh", "plotBarH")]:
        for variant in ["single", "equal", "extremes", "missing", "labels_row", "labels_col",
                        "series2", "series5"]:
            k = {"series2": 2, "series5": 5}.get(variant, 1)
            n = 1 if variant == "single" else 5
            rows = series_data(rng, n, k, variant)
            names = ["part %d" % (i + 1) for i in range(k)] if k > 1 else []
            cats = ["north", "south", "east", "west", "up"][:n]
            first = labels(cats, "row" if variant == "labels_row" else "col") \
                if variant.startswith("labels") else matrix([[float(i + 1)] for i in range(n)])
            add("%s_%s" % (kind, variant), style("bar", k, names) +
                "%s(p, %s, %s);" % (call, first, matrix(rows)), names)
    for variant in ["single", "equal", "extremes", "missing", "labels_row", "labels_col",
                    "series2", "series5"]:
        k = {"series2": 2, "series5": 5, "labels_row": 3, "labels_col": 3}.get(variant, 1)
        n = 1 if variant == "single" else 30
        rows = series_data(rng, n, k, variant)
        groups = ["g%d" % (i + 1) for i in range(k)]
        first = labels(groups, "col" if variant == "labels_col" else "row")
        add("box_%s" % variant, style("box", 1, []) +
            "plotBox(p, %s, %s);" % (first, matrix(rows)), boxes=k)
    for variant in ["single", "equal", "extremes", "missing"]:
        n = 1 if variant == "single" else 60
        rows = series_data(rng, n, 1, variant)
        add("hist_%s" % variant, style("hist", 1, []) + "plotHist(p, %s, 8);" % matrix(rows))
    for variant in ["single", "equal", "extremes", "series2", "series5"]:
        k = {"series2": 2, "series5": 5}.get(variant, 1)
        n = 1 if variant == "single" else 10
        rows = series_data(rng, n, k, variant)
        errs = [[round(rng.uniform(0.2, 1.5), 2) for _ in range(k)] for _ in range(n)]
        names = ["run %d" % (i + 1) for i in range(k)] if k > 1 else []
        add("errorbar_%s" % variant, style("xy", k, names) +
            "plotErrorBar(p, %s, %s, %s);" % (matrix([[float(i + 1)] for i in range(n)]),
                                              matrix(rows), matrix(errs)), names)
    for variant in ["single", "equal", "extremes", "missing", "series2", "series5"]:
        k = {"series2": 2, "series5": 5}.get(variant, 1)
        n = 1 if variant == "single" else 24
        rows = series_data(rng, n, k, variant)
        names = ["line %d" % (i + 1) for i in range(k)] if k > 1 else []
        add("ts_%s" % variant, style("xy", k, names) + "p.symbols = 1;\np.symbolSizes = 8;\n" +
            "plotTS(p, 200101, 12, %s);" % matrix(rows), names)
    for variant in ["single", "extremes", "equal", "series2", "turns", "negative"]:
        k = 2 if variant in ("series2", "turns") else 1
        # Smooth curves about the centre: a rose of three petals and a
        # circle off the centre, within one turn, over two turns and a
        # half, and over two turns of negative and positive angles.
        n = {"single": 1, "turns": 150, "negative": 128}.get(variant, 64)
        t = [round((i - 64 if variant == "negative" else i) * 0.099, 4) for i in range(n)]
        rows = [[2.5] * k if variant == "equal" else
                [round(abs(math.sin(1.5 * v)) * 2 + 0.2, 3), round(1 + math.cos(v), 3)][:k]
                for v in t]
        names = ["ring %d" % (i + 1) for i in range(k)] if k > 1 else []
        marks = "p.symbols = 1;\np.symbolSizes = 8;\n" if variant == "single" else ""
        add("polar_%s" % variant, style("polar", k, names) + marks +
            "plotPolar(p, %s, %s);" % (matrix(rows), matrix([[v] * k for v in t])), names,
            polar=(t, rows))
    for variant in ["extremes", "equal"]:
        z = "sin(y) .* cos(x) * 8" if variant == "extremes" else "0 * y + 0 * x + 3"
        grid = "x = seqa(0, 0.25, 17)'; y = seqa(0, 0.25, 13);\n"
        add("contour_%s" % variant, grid + "plotContour(x, y, %s);" % z, contour=True,
            flat=variant == "equal")
        add("surface_%s" % variant, grid.replace("0.25, 17", "0.25, 13") +
            "plotSurface(x, y, %s);" % z, surface=True)
    return out


def svg_labels(path):
    """The texts that show: (text, x, y, size in pixels)."""
    return [t for t in shown_texts(path) if t[0]]


MEASURE = ImageFont.truetype(FONT, 100)


def ink(text, x, y, size):
    """The box of a text's glyphs, from its baseline's start (measured at
    100 pixels and scaled)."""
    left, top, right, bottom = MEASURE.getbbox(text, anchor="ls")
    k = size / 100.0
    return (x + left * k, y + top * k, x + right * k, y + bottom * k)


def data_masks(image):
    """Where the picture shows a series colour, as two boolean arrays: the
    colour itself, and also the colour over white at half its opacity or
    more (a bar's fill is drawn at three quarters; the antialiased rims of
    lines are such pixels as well)."""
    a = numpy.asarray(image.convert("RGB"), dtype=numpy.float32)
    mask = numpy.zeros(a.shape[:2], dtype=bool)
    faded = numpy.zeros(a.shape[:2], dtype=bool)
    # Only pixels away from white and from grey can be either.
    coloured = numpy.flatnonzero((a.max(axis=2) - a.min(axis=2)) > 16)
    flat = a.reshape(-1, 3)[coloured]
    for hexa in COLOURS:
        c = numpy.array([int(hexa[1:3], 16), int(hexa[3:5], 16), int(hexa[5:7], 16)],
                        dtype=numpy.float32)
        # The opacity read from the channel the colour lowers most.
        k = int(numpy.argmax(255 - c))
        alpha = numpy.clip((255 - flat[:, k]) / (255 - c[k]), 0, 1)
        shown = 255 - alpha[:, None] * (255 - c)
        mask.flat[coloured[numpy.abs(flat - c).sum(axis=1) < 60]] = True
        faded.flat[coloured[(alpha >= 0.5) & (numpy.abs(flat - shown).sum(axis=1) < 60)]] = True
    return mask, mask | faded


def examine(name, png, svg, legend, options, scale):
    (w, h), dpi = scale
    size = (w, h)
    image = Image.open(png).convert("RGB")
    where = "%s (%dx%d at %d dpi)" % (name, w, h, dpi)
    plain = not (options.get("contour") or options.get("surface"))
    data, drawn = data_masks(image)
    if plain:
        check(drawn.sum() >= 4, "%s: the data are not drawn" % where)
        edge = drawn[0, :].sum() + drawn[-1, :].sum() + drawn[:, 0].sum() + drawn[:, -1].sum()
        check(edge == 0, "%s: data cut at the picture's edge (%d pixels)" % (where, edge))
    texts = svg_labels(svg)
    boxes = [(t, ink(t, x, y, s)) for t, x, y, s in texts]
    for i in range(len(boxes)):
        for j in range(i + 1, len(boxes)):
            a, b = boxes[i][1], boxes[j][1]
            touch = a[0] < b[2] + 1 and b[0] < a[2] + 1 and a[1] < b[3] + 1 and b[1] < a[3] + 1
            check(not touch, "%s: the labels %r and %r touch" % (where, boxes[i][0], boxes[j][0]))
    if plain:
        for text, box in boxes:
            if not re.fullmatch(r"-?[\d.]+(e[-+]?\d+)?", text):
                continue
            x0, y0 = max(0, int(box[0])), max(0, int(box[1]))
            x1, y1 = min(w, int(box[2]) + 1), min(h, int(box[3]) + 1)
            under = int(data[y0:y1, x0:x1].sum()) if x1 > x0 and y1 > y0 else 0
            # A marker at the end of an axis' range is drawn whole, half
            # of it past the axis line: the tick labels beside the axis
            # stand out by as much, clear of it but for a pixel of its
            # antialiased rim. A polar chart's radial numbers stand beside
            # curves that cross every spoke (a circle does), within a few
            # pixels of them.
            limit = 4 if options.get("polar") else 1
            check(under <= limit, "%s: the label %r stands on the data (%d pixels)"
                  % (where, text, under))
    shown = {t for t, _, _, _ in texts}
    for entry in legend:
        check(entry in shown, "%s: the legend entry %r does not show" % (where, entry))
    a = numpy.asarray(image, dtype=numpy.int16)
    inked = numpy.abs(a - 255).sum(axis=2) > 48
    cols, rows = numpy.flatnonzero(inked.any(axis=0)), numpy.flatnonzero(inked.any(axis=1))
    if check(cols.size > 0, "%s: nothing drawn" % where):
        bw, bh = cols[-1] - cols[0] + 1, rows[-1] - rows[0] + 1
        if options.get("surface"):
            check(bw >= 0.9 * w or bh >= 0.9 * h, "%s: the surface takes %dx%d" % (where, bw, bh))
        elif options.get("polar"):
            check(bh >= 0.85 * h, "%s: the polar graph takes %dx%d" % (where, bw, bh))
        else:
            check(bw >= 0.85 * w and bh >= 0.85 * h,
                  "%s: the graph takes %dx%d of the canvas" % (where, bw, bh))
    if options.get("flat"):
        # A flat field has no levels: nothing inside the axes, no legend
        # frame without keys either. The axes are the darkest row and column.
        dark = numpy.abs(a - 255).sum(axis=2) > 300
        row, col = int(dark.sum(axis=1).argmax()), int(dark.sum(axis=0).argmax())
        inner = inked[4:max(4, row - 4), col + 4:w - 4]
        ys, xs = numpy.nonzero(inner)
        check(ys.size == 0, "%s: drawn inside the axes of a flat field at %s" % (
            where, (int(xs.min()) + col + 4, int(ys.min()) + 4) if ys.size else None))
    if options.get("polar"):
        # Each curve one line in the order of its points: no piece of it
        # longer than neighbouring points can be apart (none joined back
        # through the centre where the angles pass a whole turn).
        t, rows = options["polar"]
        for j in range(len(rows[0])):
            lines = stroked_lines(svg, COLOURS[j])
            longest = pictures.longest_piece(lines)
            if len(t) < 2:
                check(longest == 0, "%s: a line drawn for a single point" % where)
                continue
            bound = pictures.polar_step_bound([r[j] for r in rows], t, size)
            check(longest <= 1.5 * bound + 2,
                  "%s: curve %d has a piece %.0f px long, its points are at most %.0f apart"
                  % (where, j + 1, longest, bound))


def draw(torvik, work, name, program, scale):
    (w, h), dpi = scale
    base = os.path.join(work, "%s_%dx%d_%d" % (name, w, h, dpi))
    source = base + ".ov"
    with open(source, "w") as f:
        f.write(program + '\nplotSave("%s.png", %d|%d, "px", %d);\n' % (base, w, h, dpi))
        f.write('plotSave("%s.svg", %d|%d, "px", %d);\nprint "ok";\n' % (base, w, h, dpi))
    done = subprocess.run([torvik, "-b", source], capture_output=True, text=True, timeout=100)
    return base, done


def main():
    torvik = os.path.abspath(sys.argv[1])
    screens = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    with tempfile.TemporaryDirectory(prefix="orvik-sweep-") as work:
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime
        jobs = [(c, s) for c in cases() for s in SCALES]
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            drawn = list(pool.map(lambda j: draw(torvik, work, j[0][0], j[0][1], j[1]), jobs))
        for ((name, _, legend, options), scale), (base, done) in zip(jobs, drawn):
            ok = done.returncode == 0 and "ok" in done.stdout.split()
            if not check(ok, "%s: torvik failed:\n%s" % (name, (done.stdout + done.stderr)[-600:])):
                continue
            examine(name, base + ".png", base + ".svg", legend, options, scale)
            if screens and scale == SCALES[0]:
                os.makedirs(screens, exist_ok=True)
                os.replace(base + ".png", os.path.join(screens, "sweep_%s.png" % name))
        kinds = sorted({c[0].split("_")[0] for c in cases()})
        print("sweep: %d cases (%d kinds x their data edges) x %d scales = %d pictures, "
              "%d checks, %d failed" % (len(jobs) // len(SCALES), len(kinds), len(SCALES),
                                        len(jobs), CHECKS[0], len(FAILURES)))
    for f in FAILURES:
        print("FAIL:", f)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
