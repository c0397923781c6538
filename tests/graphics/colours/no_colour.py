#!/usr/bin/env python3
"""A colour field whose text names no colour is ignored by the graph windows,
which keep the colour they would use for an empty field: every graph
colour a plotControl or a plotAnnotation carries, given a text that is no
colour, must give the very picture that the empty text gives.

no_colour.py TORVIK SCREENS: runs torvik on generated programs (in
SCREENS/no_colour/, where the pictures stay) and compares the pixels of
each pair of PNG files."""

import concurrent.futures
import os
import struct
import subprocess
import sys
import zlib

# Texts that the toolkit's colour parser refuses: a word, a short hex form
# with a bad digit, a hash alone.
BAD = ['nocolour', '#12345g', '#']

DATA = 'x = seqa(1, 1, 6); y = x ~ (7 - x) ~ sqrt(x);'
GRID = 'gx = seqa(0, 1, 9)\'; gy = seqa(0, 1, 7); gz = sin(gy / 2) * cos(gx / 3) * 5;'

# (case, kind for plotGetDefaults, drawing statement)
KINDS = [
    ('xy', 'xy', 'plotXY(p, x, y);'),
    ('scatter', 'scatter', 'plotScatter(p, x, y);'),
    ('bar', 'bar', 'plotBar(p, x, y);'),
    ('area', 'area', 'plotArea(p, x, y);'),
    ('box', 'box', 'plotBox(p, 0, y);'),
    ('contour', 'contour', 'plotContour(p, gx, gy, gz);'),
    ('polar', 'polar', 'plotPolar(p, x / 6 * pi, y);'),
    ('surface', 'surface', 'plotSurface(p, gx, gy, gz);'),
    # Curves added to a graph continue its style cycle.
    ('added', 'xy', 'plotXY(x, y); plotAddXY(p, x, y + 1);'),
]

# plotControl members holding colours (texts or string arrays).
FIELDS = ['lineColors', 'fillColors', 'symbolLineColors', 'background', 'legendBackground',
          'title.color', 'legendTitle.color', 'legendItems.color', 'legendBorder.color']
for axis in ('xAxis', 'yAxis'):
    FIELDS += [axis + '.title.color', axis + '.numbers.color', axis + '.line.color',
               axis + '.grid.color', axis + '.minorGrid.color']


def program(png, kind, draw, setup):
    lines = [DATA, GRID, 'struct plotControl p;', 'p = plotGetDefaults("%s");' % kind,
             'p.title.text = "Title"; p.legendTexts = "a" $| "b" $| "c";',
             'p.xAxis.titleText = "x axis"; p.yAxis.titleText = "y axis";',
             setup, draw, 'plotSave("%s", 360|270);' % png]
    return '\n'.join(lines) + '\n'


def annotation(png, field, value):
    lines = [DATA, 'plotXY(x, y);', 'struct plotAnnotation a;',
             'a.lineWidth = 2; a.opacity = 1; a.fillColor = "#80c080"; a.lineColor = "#202080";',
             'a.text.size = 12; a.text.face = "Arial"; a.text.color = "#800000";',
             'a.%s = "%s";' % (field, value),
             'plotAddShape(a, "rectangle", 2, 2, 4, 5);',
             'plotAddTextbox(a, "note", 4, 3, "top left");',
             'plotSave("%s", 360|270);' % png]
    return '\n'.join(lines) + '\n'


def pixels(path):
    """The decompressed image rows of a PNG file: equal for equal pictures
    of the same writer."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('%s: no PNG' % path)
    pos, idat, size = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            size = struct.unpack('>II', body[:8])
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    return size, zlib.decompress(idat)


def run(torvik, work, name, text):
    src = os.path.join(work, name + '.ov')
    with open(src, 'w') as f:
        f.write(text)
    r = subprocess.run([torvik, '-b', src], cwd=work, capture_output=True, text=True,
                       timeout=60)
    png = os.path.join(work, name + '.png')
    if r.returncode != 0 or 'error' in r.stdout.lower() or not os.path.exists(png):
        raise RuntimeError('%s: torvik failed (%d):\n%s%s' % (name, r.returncode, r.stdout,
                                                             r.stderr))
    return pixels(png)


def main():
    global BAD
    torvik, screens = sys.argv[1], sys.argv[2]
    # --one-text: each field against the first text that names no colour only
    # (the sanitizer trees, whose torvik starts many times slower).
    if '--one-text' in sys.argv[3:]:
        BAD = BAD[:1]
    work = os.path.join(screens, 'no_colour')
    os.makedirs(work, exist_ok=True)
    for old in os.listdir(work):
        os.remove(os.path.join(work, old))
    # (label, tag, program maker): the empty text first, then each bad one.
    groups = []
    for case, kind, draw in KINDS:
        for field in FIELDS:
            tag = '%s_%s' % (case, field.replace('.', '_'))
            make = (lambda png, value, kind=kind, draw=draw, field=field:
                    program(png, kind, draw, 'p.%s = "%s";' % (field, value)))
            groups.append(('%s: p.%s' % (case, field), tag, make))
    for field in ('lineColor', 'fillColor', 'text.color'):
        make = lambda png, value, field=field: annotation(png, field, value)
        groups.append(('annotation: a.%s' % field, 'annotation_' + field.replace('.', '_'), make))
    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for label, tag, make in groups:
            for i, value in enumerate([''] + BAD):
                name = '%s_%d' % (tag, i)
                jobs[(label, i)] = pool.submit(run, torvik, work, name, make(name + '.png', value))
    failures = []
    for label, _, _ in groups:
        want = jobs[(label, 0)].result()
        for i, bad in enumerate(BAD, 1):
            if jobs[(label, i)].result() != want:
                failures.append('%s = "%s" differs from the empty text' % (label, bad))
    for f in failures:
        print('FAIL', f)
    print('%d cases, %d differ' % (len(groups) * len(BAD), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
