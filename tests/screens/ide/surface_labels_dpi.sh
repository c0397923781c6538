#!/usr/bin/env bash
# The tick labels of a surface graph beside a 2-D graph's, in the IDE
# started as a person starts it with a fresh home, on a screen of
# ORVIK_SCREEN_DPI dots per inch (96, 100 and 144 each run this): both graphs
# drawn from the console on the Graphics page, the height of their labels'
# digits measured in the page's pictures. The surface's are as high as the
# 2-D graph's (its axes' font, Verdana 10), give or take a quarter, and
# none runs off the surface's part of the page.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

dpi=${ORVIK_SCREEN_DPI:-96}
screen_fresh_home

# The graph's part of the page as x y width height: the 2-D graph's, and the
# surface's right of the Graph Settings dock that opens with it.
case $dpi in
96) plane="80 80 1120 430" surface="345 80 855 430" ;;
100) plane="80 86 1120 424" surface="390 86 810 424" ;;
144) plane="100 112 1100 393" surface="498 112 702 393" ;;
*) screen_fail "no places known for a screen of $dpi dpi" ;;
esac

# digit_height PNG X Y W H: the median height of the dark grey glyphs (the
# labels' digits; the surface's colours and the light grid are left out)
# in that part of the picture, then their count.
digit_height() {
    /usr/bin/python3 "$(dirname "$ORVIK_SCREEN_LIB")/graph_boxes.py" digits "$@" 60
}

screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1" 60)
screen_wait_region "$window" 0 0 300 18 "#000000" 60 0.01
screen_click "$window" 800 650
xdotool type --delay 10 'plotXY(seqa(0, 1, 11), seqa(0, 1, 11));'
screen_key "$window" Return
sleep 3
screen_shot "$window" "surface_labels_dpi${dpi}_plane"
screen_click "$window" 800 650
xdotool type --delay 10 "x = seqa(-2, 0.4, 11)'; y = seqa(-1, 0.2, 11); plotSurface(x, y, x .* x + y .* y);"
screen_key "$window" Return
sleep 4
screen_shot "$window" "surface_labels_dpi${dpi}"

# shellcheck disable=SC2086
read -r flat flat_count < <(digit_height "$ORVIK_SCREENS_DIR/surface_labels_dpi${dpi}_plane.png" $plane)
# shellcheck disable=SC2086
read -r deep deep_count < <(digit_height "$ORVIK_SCREENS_DIR/surface_labels_dpi${dpi}.png" $surface)
echo "digits at ${dpi} dpi: the 2-D graph's ${flat} px high (${flat_count}), the surface's ${deep} px (${deep_count})"
((flat_count >= 10 && flat >= 6)) ||
    screen_fail "surface_labels_dpi${dpi}_plane.png: no tick labels of the 2-D graph found"
((deep_count >= 10)) || screen_fail "surface_labels_dpi${dpi}.png: no tick labels of the surface found"
((deep * 4 >= flat * 3 && deep * 4 <= flat * 5)) ||
    screen_fail "surface_labels_dpi${dpi}.png: the surface's digits are ${deep} px high, the 2-D graph's ${flat} px"

# Every label whole inside the surface's part of the page: no dark glyph
# pixel in the last 3 rows or columns of it, where a label cut off by the
# page's edge would end.
# shellcheck disable=SC2086
/usr/bin/python3 - "$ORVIK_SCREENS_DIR/surface_labels_dpi${dpi}.png" $surface <<'EDGES' ||
import sys
from PIL import Image
x0, y0, w, h = (int(v) for v in sys.argv[2:6])
px = Image.open(sys.argv[1]).convert("RGB").load()
dark = lambda c: max(c) < 120 and max(c) - min(c) < 24
band = [(x, y) for x in range(x0, x0 + w) for y in range(y0 + h - 3, y0 + h)]
band += [(x, y) for x in range(x0 + w - 3, x0 + w) for y in range(y0, y0 + h)]
cut = [p for p in band if dark(px[p])]
print(f"label pixels at the edges of the surface's part: {len(cut)}")
sys.exit(1 if cut else 0)
EDGES
    screen_fail "surface_labels_dpi${dpi}.png: a tick label runs off the surface's part of the page"

screen_click "$window" 800 650
screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
exit 0
