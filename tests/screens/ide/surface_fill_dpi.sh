#!/usr/bin/env bash
# A surface graph fills its part of the Graphics page, in the IDE started as
# a person starts it with a fresh home, on a screen of ORVIK_SCREEN_DPI dots
# per inch (100 and 144 each run this): drawn from the console, its drawing
# (every pixel not of the white background) centred on the graph's part of
# the page and reaching its width or its height. The same graph saved by
# plotSave at the size of that part, from the IDE's console and from torvik
# without a screen (where the library paints the surface itself), is drawn
# as large and as centred: the three drawings' boxes agree.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

dpi=${ORVIK_SCREEN_DPI:-96}
screen_fresh_home
surface="x = seqa(-2, 0.4, 11)'; y = seqa(-1, 0.2, 11); plotSurface(x, y, x .* x + y .* y);"

screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1" 60)
screen_wait_region "$window" 0 0 300 18 "#000000" 60 0.01
screen_click "$window" 800 650
xdotool type --delay 10 "$surface"
screen_key "$window" Return
sleep 4
screen_shot "$window" "surface_fill_dpi${dpi}"

# The graph's part of the page: the white field around the point well
# inside it, along the row and the column just inside its top left corner,
# where the drawing keeps a margin.
read -r gx gy gw gh < <(/usr/bin/python3 - "$ORVIK_SCREENS_DIR/surface_fill_dpi${dpi}.png" <<'FIELD'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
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
print(left, top, right - left + 1, bottom - top + 1)
FIELD
)
echo "the graph's part of the page at ${dpi} dpi: ${gw} x ${gh} at (${gx}, ${gy})"
((gw >= 300 && gh >= 200)) || screen_fail "surface_fill_dpi${dpi}.png: no graph field found (${gw} x ${gh})"

# The same graph saved at that size from the IDE's console.
screen_click "$window" 800 650
xdotool type --delay 10 "plotSave(\"$ORVIK_SCREEN_WORK/ide_surface.png\", ${gw}|${gh}, \"px\", ${dpi});"
screen_key "$window" Return
screen_poll 20 test -s "$ORVIK_SCREEN_WORK/ide_surface.png" ||
    screen_fail "plotSave in the IDE wrote no picture"
sleep 1
cp "$ORVIK_SCREEN_WORK/ide_surface.png" "$ORVIK_SCREENS_DIR/surface_fill_dpi${dpi}_ide_save.png"

# And from torvik, without a screen.
printf '%s\nplotSave("%s", %d|%d, "px", %d);\n' "$surface" "$ORVIK_SCREEN_WORK/torvik_surface.png" \
    "$gw" "$gh" "$dpi" >"$ORVIK_SCREEN_WORK/surface.ov"
(cd "$ORVIK_SCREEN_WORK" && QT_QPA_PLATFORM=offscreen "$ORVIK_BIN_DIR/torvik" -b surface.ov) ||
    screen_fail "torvik ended with status $? on plotSave"
cp "$ORVIK_SCREEN_WORK/torvik_surface.png" "$ORVIK_SCREENS_DIR/surface_fill_dpi${dpi}_torvik_save.png"

/usr/bin/python3 - "$ORVIK_SCREENS_DIR/surface_fill_dpi${dpi}.png" "$gx" "$gy" "$gw" "$gh" \
    "$ORVIK_SCREENS_DIR/surface_fill_dpi${dpi}_ide_save.png" \
    "$ORVIK_SCREENS_DIR/surface_fill_dpi${dpi}_torvik_save.png" <<'BOXES' ||
import sys
from PIL import Image
shot, gx, gy, gw, gh, *saved = sys.argv[1:]
gx, gy, gw, gh = int(gx), int(gy), int(gw), int(gh)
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
sys.exit(1 if failed else 0)
BOXES
    screen_fail "a surface does not fill its picture alike on the page and in plotSave"

screen_click "$window" 800 650
screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
exit 0
