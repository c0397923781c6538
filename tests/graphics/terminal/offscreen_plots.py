#!/usr/bin/env python3
"""torvik's graphs under QT_QPA_PLATFORM=offscreen, as a user without a
screen meets them: one small program per case, run in a scratch folder that
is removed afterwards; the PNGs it saves are decoded here (zlib, no imaging
library) and checked by their size and pixels, and standard error by what
it must not say.

Usage: offscreen_plots.py TORVIK SCRATCH CASE"""
import os
import shutil
import struct
import subprocess
import sys
import zlib


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, chunks, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def run(torvik, folder, program, extra_env=None):
    with open(os.path.join(folder, "case.ov"), "w") as f:
        f.write(program)
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "offscreen"
    env["XDG_RUNTIME_DIR"] = os.path.join(folder, "runtime")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    env.pop("DISPLAY", None)
    env.update(extra_env or {})
    p = subprocess.run([torvik, "-nb", "-b", "case.ov"], cwd=folder, env=env,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=50)
    return p.returncode, p.stdout.decode(), p.stderr.decode()


def case_fonts(torvik, folder):
    # A plotControl made by struct carries no font faces: its texts are
    # read without complaint, and the graph is saved.
    rc, out, err = run(torvik, folder, """struct plotControl p;
x = seqa(1, 1, 10);
plotXY(p, x, x .* x);
plotSave("fonts.png", 400|300, "px", 96);
print "saved";
""")
    assert rc == 0 and out.strip() == "saved", (rc, out, err)
    assert "QFont" not in err, err
    width, height, _ = read_png(os.path.join(folder, "fonts.png"))
    assert (width, height) == (400, 300), (width, height)


def case_scaled_size(torvik, folder):
    # On a screen of device pixel ratio 2 a file is still the size asked:
    # 6 x 4 inches at 100 dpi, and 300 x 200 pixels.
    rc, out, err = run(torvik, folder, """x = seqa(1, 1, 10);
plotXY(x, x .* x);
plotSave("inches.png", 6|4, "in", 100);
plotSave("pixels.png", 300|200, "px", 96);
print "saved";
""", {"QT_SCALE_FACTOR": "2"})
    assert rc == 0 and out.strip() == "saved", (rc, out, err)
    for name, size in (("inches.png", (600, 400)), ("pixels.png", (300, 200))):
        width, height, rows = read_png(os.path.join(folder, name))
        assert (width, height) == size, (name, width, height)
        # The graph fills the file: its frame and numbers reach the right
        # and bottom quarters, not only the top-left quarter.
        dark = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if max(p) < 100]
        assert any(x > width * 3 // 4 for x, _ in dark), (name, "nothing drawn at the right")
        assert any(y > height * 3 // 4 for _, y in dark), (name, "nothing drawn at the bottom")


def case_surface(torvik, folder):
    # A surface without a screen is drawn as every other graph: the program
    # goes on, and the picture shows the surface's shaded cells on white.
    rc, out, err = run(torvik, folder, """x = seqa(0, 1, 8)';
y = seqa(0, 1, 6);
z = sin(x / 2) .* cos(y / 3) + 2;
plotSurface(x, y, z);
plotSave("surface.png", 640|400, "px", 96);
print "saved";
""")
    assert rc == 0 and out.strip() == "saved", (rc, out, err)
    assert "G0463" not in err and "Failure generating graph" not in err, err
    width, height, rows = read_png(os.path.join(folder, "surface.png"))
    assert (width, height) == (640, 400), (width, height)
    assert rows[2][2] == (255, 255, 255), rows[2][2]
    middle = [p for row in rows[100:300] for p in row[160:480]]
    shaded = [p for p in middle if max(p) - min(p) > 60]
    assert len(shaded) > len(middle) // 5, f"only {len(shaded)} shaded pixels"
    assert len(set(shaded)) > 20, f"only {len(set(shaded))} colours"


def case_polar_gaps(torvik, folder):
    # Polar curves whose angles or radii are all missing, and a polar curve
    # added to an XY graph, leave the program running: each graph is saved
    # and no NaN range reaches the chart's axes.
    rc, out, err = run(torvik, folder, """plotPolar(ones(3,1), miss(ones(3,1),1));
plotSave("angles.png", 400|300, "px", 96);
plotPolar(miss(ones(3,1),1), ones(3,1));
plotSave("radii.png", 400|300, "px", 96);
plotXY(1|2, 1|2);
plotAddPolar(1|2, 1|2);
plotSave("mixed.png", 400|300, "px", 96);
print "saved";
""")
    assert rc == 0 and out.strip() == "saved", (rc, out, err)
    assert "nan" not in err.lower(), err
    for name in ("angles.png", "radii.png", "mixed.png"):
        assert read_png(os.path.join(folder, name))[:2] == (400, 300), name


def case_polar_symbols(torvik, folder):
    # A polar curve with a symbol shows it at every point: the same circle
    # with filled diamonds holds far more pixels of the curve's colour than
    # the bare line.
    rc, out, err = run(torvik, folder, """struct plotControl p;
p = plotGetDefaults("polar");
p.lineColors = "#0000ff";
p.symbols = 2;
p.symbolLineColors = "#0000ff";
t = seqa(0, 0.5, 12);
plotPolar(p, ones(12, 1), t);
plotSave("symbols.png", 400|300, "px", 96);
p.symbols = -1;
plotPolar(p, ones(12, 1), t);
plotSave("line.png", 400|300, "px", 96);
print "saved";
""")
    assert rc == 0 and out.strip() == "saved", (rc, out, err)

    def blue(name):
        _, _, rows = read_png(os.path.join(folder, name))
        return sum(1 for row in rows for r, g, b in row if b > 150 and r < 120 and g < 120)

    with_symbols, line = blue("symbols.png"), blue("line.png")
    assert line > 100, line
    assert with_symbols > 2 * line, (with_symbols, line)


def case_unset_colors(torvik, folder):
    # A plotControl made by struct holds empty colours: they are not set,
    # so the graph shows the xy profile's colours (a white background, the
    # first curve in the profile's first line colour), not black on black.
    rc, out, err = run(torvik, folder, """struct plotControl b;
b.lineStyles = 1;
b.lineWidths = 3;
x = seqa(1, 1, 10);
plotXY(b, x, x .* x);
plotSave("unset.png", 400|300, "px", 96);
struct plotControl d;
d = plotGetDefaults("xy");
c = d.lineColors; print c[1];
""")
    assert rc == 0, (rc, out, err)
    want = out.strip().lstrip("#")
    assert len(want) == 6, out
    colour = tuple(int(want[i:i + 2], 16) for i in (0, 2, 4))
    width, height, rows = read_png(os.path.join(folder, "unset.png"))
    pixels = [p for row in rows for p in row]
    white = sum(1 for p in pixels if p == (255, 255, 255))
    assert white > len(pixels) * 3 // 4, f"only {white} of {len(pixels)} pixels white"
    near = sum(1 for p in pixels if max(abs(a - b) for a, b in zip(p, colour)) < 40)
    assert near > 150, f"{near} pixels of the curve colour {colour}"


def case_annotation_order(torvik, folder):
    # Annotations added one after another lie each above the ones before
    # it, in the saved picture as on the canvas: a smaller filled shape
    # added inside a larger one shows, and a third, smaller still, shows
    # inside the second. Drawn in the reverse order, the later shapes would
    # be hidden whole by the first.
    kinds = ["rectangle", "ellipse"]
    layers = [("#ff0000", 1, 9), ("#0000ff", 3, 7), ("#00ff00", 4.5, 5.5)]
    for first in kinds:
        for second in kinds:
            lines = ["struct plotAnnotation a;", "a.lineStyle = 0;", "a.opacity = 1;",
                     "plotXY(0|10, 0|10);"]
            for (colour, low, high), kind in zip(layers, [first, second, "rectangle"]):
                lines += [f'a.fillColor = "{colour}";',
                          f'plotAddShape(a, "{kind}", {low}, {low}, {high}, {high});']
            lines += ['plotSave("order.png", 400|400, "px", 96);', 'print "saved";']
            rc, out, err = run(torvik, folder, "\n".join(lines) + "\n")
            assert rc == 0 and out.strip() == "saved", (first, second, rc, out, err)
            _, _, rows = read_png(os.path.join(folder, "order.png"))
            pixels = [p for row in rows for p in row]
            for colour, _, _ in layers:
                want = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
                shown = sum(1 for p in pixels if max(abs(a - b) for a, b in zip(p, want)) < 30)
                assert shown > 50, (first, second, colour, f"{shown} pixels shown")


def main():
    torvik, scratch, case = sys.argv[1:4]
    folder = os.path.join(scratch, f"{case}.{os.getpid()}")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    try:
        globals()["case_" + case](torvik, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print(f"{case}: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
