"""The texts and lines of an SVG picture as they show, for the picture tests."""

import re
import xml.etree.ElementTree as ET


def parse(transform):
    m = re.match(r"matrix\(([^)]*)\)", transform or "")
    if not m:
        return (1, 0, 0, 1, 0, 0)
    return tuple(float(v) for v in re.split(r"[ ,]+", m.group(1).strip()))


def compose(a, b):
    return (a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1],
            a[0] * b[2] + a[2] * b[3], a[1] * b[2] + a[3] * b[3],
            a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5])


def shown_texts(path):
    """Every text element of an SVG file that shows (not fully transparent):
    (text, x, y, size in pixels), x and y in the picture's coordinates
    through the transforms of the groups around it."""
    out = []

    def walk(node, m):
        m = compose(m, parse(node.get("transform")))
        if node.tag.endswith("text") and node.get("fill-opacity") != "0":
            text = "".join(node.itertext()).strip()
            x, y = float(node.get("x", 0)), float(node.get("y", 0))
            size = float(node.get("font-size", 12)) * (m[0] ** 2 + m[1] ** 2) ** 0.5
            out.append((text, m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5], size))
        for child in node:
            walk(child, m)

    walk(ET.parse(path).getroot(), (1, 0, 0, 1, 0, 0))
    return out


def stroked_lines(path, colour):
    """The lines drawn in a stroke colour ("#rrggbb"), unfilled: each path's
    runs of straight pieces (M and L only) as lists of points in the
    picture's coordinates. Markers, filled or curved, are left out."""
    out = []

    def walk(node, m, stroke, fill):
        m = compose(m, parse(node.get("transform")))
        stroke = node.get("stroke", stroke)
        fill = node.get("fill", fill)
        if (node.tag.endswith("path") and fill == "none" and stroke and
                stroke.lower() == colour.lower()):
            for run in re.findall(r"M[^M]*", node.get("d", "")):
                if re.search(r"[A-DF-KN-Za-df-z]", run):
                    continue
                numbers = [float(v) for v in re.findall(r"-?[\d.]+(?:e[-+]?\d+)?", run)]
                points = [(m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5])
                          for x, y in zip(numbers[0::2], numbers[1::2])]
                if points:
                    out.append(points)
        for child in node:
            walk(child, m, stroke, fill)

    walk(ET.parse(path).getroot(), (1, 0, 0, 1, 0, 0), None, None)
    return out
