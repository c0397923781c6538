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
boxes="$(dirname "$ORVIK_SCREEN_LIB")/graph_boxes.py"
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

# The graph's part of the page.
read -r gx gy gw gh < <(/usr/bin/python3 "$boxes" field "$ORVIK_SCREENS_DIR/surface_fill_dpi${dpi}.png")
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

/usr/bin/python3 "$boxes" compare "$ORVIK_SCREENS_DIR/surface_fill_dpi${dpi}.png" "$gx" "$gy" "$gw" "$gh" \
    --fill "$ORVIK_SCREENS_DIR/surface_fill_dpi${dpi}_ide_save.png" \
    "$ORVIK_SCREENS_DIR/surface_fill_dpi${dpi}_torvik_save.png" ||
    screen_fail "a surface does not fill its picture alike on the page and in plotSave"

# Saved from the IDE at twice the resolution and twice the pixels, the
# same picture: the drawing's box as large a share, the labels' digits
# twice as high as on the page (give or take a quarter).
screen_click "$window" 800 650
xdotool type --delay 10 \
    "plotSave(\"$ORVIK_SCREEN_WORK/ide_surface2x.png\", $((2 * gw))|$((2 * gh)), \"px\", $((2 * dpi)));"
screen_key "$window" Return
screen_poll 60 test -s "$ORVIK_SCREEN_WORK/ide_surface2x.png" ||
    screen_fail "plotSave in the IDE wrote no picture at $((2 * dpi)) dpi"
sleep 1
cp "$ORVIK_SCREEN_WORK/ide_surface2x.png" "$ORVIK_SCREENS_DIR/surface_fill_dpi${dpi}_ide_save2x.png"
/usr/bin/python3 "$boxes" compare "$ORVIK_SCREENS_DIR/surface_fill_dpi${dpi}.png" "$gx" "$gy" "$gw" "$gh" \
    --fill "$ORVIK_SCREENS_DIR/surface_fill_dpi${dpi}_ide_save2x.png" ||
    screen_fail "a surface saved at $((2 * dpi)) dpi is not the page's picture"
read -r page page_count < <(/usr/bin/python3 "$boxes" digits "$ORVIK_SCREENS_DIR/surface_fill_dpi${dpi}.png" \
    "$gx" "$gy" "$gw" "$gh")
read -r twice twice_count < <(/usr/bin/python3 "$boxes" digits \
    "$ORVIK_SCREENS_DIR/surface_fill_dpi${dpi}_ide_save2x.png")
echo "digits: ${page} px high on the page (${page_count}), ${twice} px at $((2 * dpi)) dpi (${twice_count})"
((page_count >= 10 && twice_count >= 10)) || screen_fail "no tick labels found in the surface's pictures"
((twice * 4 >= page * 2 * 3 && twice * 4 <= page * 2 * 5)) ||
    screen_fail "at $((2 * dpi)) dpi the surface's digits are ${twice} px high, on the page ${page} px"

screen_click "$window" 800 650
screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
exit 0
