"""The drawing of a graph in its part of the Graphics page against the same
graph saved by plotSave, for the screen tests of graph pictures.

graph_boxes.py field SHOT: prints the graph's part of the page in a window's
picture as x y width height: the white field around a point well inside it,
along the row and the column just inside its top left corner, where a
drawing keeps a margin.

graph_boxes.py digits PICTURE [X Y W H]: prints the median height of the
dark grey glyphs (a graph's tick labels' digits; colours and light grid
lines left out) in the picture or that part of it, then their count.

graph_boxes.py compare SHOT X Y W H [--fill] PICTURE...: the box of the
drawing (every pixel not of the white background) in that part of the shot
and in each picture, as shares of its size: the pictures' boxes agree with
the page's, each side within a tenth; with --fill each drawing also keeps
off the edges, is centred (within 4 %) and reaches 90 % of the width or the
height. Exit status 1 when a check fails, each failure printed.
"""

import sys

from PIL import Image


def field(shot):
    im = Image.open(shot).convert("RGB")
    px = im.load()
    w, h = im.size
    white = lambda x, y: min(px[x, y]) >= 250
    # A white point right of the settings dock and below the tab bar: the
    # first white pixel down the column at three quarters of the width.
    x = w * 3 // 4
    y = next(y for y in range(40, h) if all(white(x, y + k) for k in range(8)))
    top = y
    left = x
    while left > 0 and white(left - 1, top + 2):
        left -= 1
    right = x
    while right < w - 1 and white(right + 1, top + 2):
        right += 1
    bottom = top
    while bottom < h - 1 and white(left + 2, bottom + 1):
        bottom += 1
    # The frame's faint lines at the field's edges are not of it (two pixels
    # at most: the drawing keeps four off the edges).
    faint = lambda x, y: sum(255 - c for c in px[x, y]) > 48
    for _ in range(2):
        if any(faint(x, top) for x in range(left, right + 1)):
            top += 1
        if any(faint(x, bottom) for x in range(left, right + 1)):
            bottom -= 1
        if any(faint(left, y) for y in range(top, bottom + 1)):
            left += 1
        if any(faint(right, y) for y in range(top, bottom + 1)):
            right -= 1
    return left, top, right - left + 1, bottom - top + 1


def digits(path, box=None, tallest=120):
    im = Image.open(path).convert("RGB")
    if box:
        x0, y0, w, h = box
        im = im.crop((x0, y0, x0 + w, y0 + h))
    w, h = im.size
    px = im.load()
    dark = [[max(px[x, y]) < 120 and max(px[x, y]) - min(px[x, y]) < 24 for x in range(w)]
            for y in range(h)]
    seen = [[False] * w for _ in range(h)]
    heights = []
    for y in range(h):
        for x in range(w):
            if not dark[y][x] or seen[y][x]:
                continue
            seen[y][x] = True
            stack, top, bottom, left, right, n = [(x, y)], y, y, x, x, 0
            while stack:
                cx, cy = stack.pop()
                n += 1
                top, bottom = min(top, cy), max(bottom, cy)
                left, right = min(left, cx), max(right, cx)
                for nx in (cx - 1, cx, cx + 1):
                    for ny in (cy - 1, cy, cy + 1):
                        if 0 <= nx < w and 0 <= ny < h and dark[ny][nx] and not seen[ny][nx]:
                            seen[ny][nx] = True
                            stack.append((nx, ny))
            high, wide = bottom - top + 1, right - left + 1
            if 3 <= high <= tallest and wide <= 2 * high and n >= 6:
                heights.append(high)
    heights.sort()
    return (heights[len(heights) // 2] if heights else 0), len(heights)


def compare(shot, gx, gy, gw, gh, saved, fill):
    pictures = [("the page", Image.open(shot).convert("RGB").crop((gx, gy, gx + gw, gy + gh)))]
    pictures += [(name.rsplit("/", 1)[-1], Image.open(name).convert("RGB")) for name in saved]
    failed = False
    boxes = []
    for name, im in pictures:
        w, h = im.size
        px = im.load()
        ink = [(x, y) for y in range(h) for x in range(w) if sum(255 - c for c in px[x, y]) > 48]
        if not ink:
            print(f"FAIL: {name}: nothing drawn")
            failed = True
            continue
        left, right = min(p[0] for p in ink), max(p[0] for p in ink)
        top, bottom = min(p[1] for p in ink), max(p[1] for p in ink)
        # The box as shares of the picture: left, top, right, bottom.
        box = (left / w, top / h, (right + 1) / w, (bottom + 1) / h)
        boxes.append((name, box))
        print(f"{name} ({w} x {h}): the drawing ({left}, {top})-({right}, {bottom})")
        if not fill:
            continue
        iw, ih = box[2] - box[0], box[3] - box[1]
        if iw < 0.9 and ih < 0.9:
            print(f"FAIL: {name}: the drawing takes {iw:.0%} of the width and {ih:.0%} of the height")
            failed = True
        if left < 2 or top < 2 or right > w - 3 or bottom > h - 3:
            print(f"FAIL: {name}: the drawing reaches the edge")
            failed = True
        if abs(box[0] + box[2] - 1) > 0.04 or abs(box[1] + box[3] - 1) > 0.04:
            print(f"FAIL: {name}: the drawing is not centred")
            failed = True
    # The pictures agree: each side of each box within a tenth of the page's.
    for name, box in boxes[1:]:
        if any(abs(a - b) > 0.1 for a, b in zip(box, boxes[0][1])):
            print(f"FAIL: {name}: its drawing's box {box} is not the page's {boxes[0][1]}")
            failed = True
    return not failed


if __name__ == "__main__":
    if sys.argv[1] == "field":
        print(*field(sys.argv[2]))
    elif sys.argv[1] == "digits":
        # digits PNG [X Y W H [TALLEST]]
        tallest = int(sys.argv[7]) if len(sys.argv) > 7 else 120
        print(*digits(sys.argv[2], [int(v) for v in sys.argv[3:7]] or None, tallest))
    else:
        fill = "--fill" in sys.argv
        args = [a for a in sys.argv[2:] if a != "--fill"]
        sys.exit(0 if compare(args[0], *(int(v) for v in args[1:5]), args[5:], fill) else 1)
