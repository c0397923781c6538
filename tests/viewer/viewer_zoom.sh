#!/usr/bin/env bash
# wqmview's window on a picture named on its command line, a zoom into a
# rectangle dragged with the mouse, the EPS export of the zoomed view from
# the File menu, Refresh back to the whole picture, and Save File As.
source "$ORVIK_SCREEN_LIB"
here=$(cd "$(dirname "$0")" && pwd)
probe=$here/probe.py
work=$ORVIK_SCREEN_WORK
rm -rf "$work/pics" "$work/home"
export HOME=$work/home
mkdir -p "$HOME"
/usr/bin/python3 "$here/make_pictures.py" "$work/pics"
cd "$work/pics"

screen_start viewer "$ORVIK_BIN_DIR/wqmview" cross_box.wqm
viewer=$SCREEN_PID
window=$(screen_wait_window "ORVIK Viewer - cross_box.wqm")
screen_expect_size "$window" 640 487
screen_shot "$window" viewer_window
png=$ORVIK_SCREENS_DIR/viewer_window.png
# The view: the white area between the menu bar and the status bar.
top=$("$probe" top "$png" 500)
bottom=$("$probe" bottom "$png" 500)
w=640
h=$((bottom - top + 1))
((top > 10 && h > 350)) || screen_fail "no view found in the window (rows $top to $bottom)"
lines=(1024:1560:#000000:90 2048:780:#000000:90 1000:2920:#000000:90 1800:2300:#000000:90)
blank=(1000:2300:#ffffff:6 3000:800:#ffffff:6 1923:2300:#ffffff:6)
"$probe" at "$png" 0 "$top" "$w" "$h" "${lines[@]}" "${blank[@]}" || screen_fail "the whole picture"

# Drag from a quarter to three quarters of the view with the left button.
x1=$((w / 4)) y1=$((h / 4)) x2=$((3 * w / 4)) y2=$((3 * h / 4))
xdotool mousemove --window "$window" $x1 $((top + y1)) mousedown 1 \
    mousemove --window "$window" $((x1 + 40)) $((top + y1 + 30)) \
    mousemove --window "$window" $x2 $((top + y2)) mouseup 1
# The zoom rectangle in picture units, and where the whole picture would lie.
zl=$((x1 * 4096 / w)) zt=$((y1 * 3120 / h)) zr=$((x2 * 4096 / w)) zb=$((y2 * 3120 / h))
screen_shot "$window" viewer_zoomed
zoomed=$ORVIK_SCREENS_DIR/viewer_zoomed.png
vl=$((-zl * w / (zr - zl))) vt=$((top - zt * h / (zb - zt)))
vw=$((4096 * w / (zr - zl))) vh=$((3120 * h / (zb - zt)))
"$probe" at "$zoomed" "$vl" "$vt" "$vw" "$vh" 1800:2300:#000000:90 1400:1720:#000000:90 \
    2048:1200:#000000:90 1500:1560:#000000:90 2600:1100:#ffffff:6 1400:2100:#ffffff:6 \
    1923:2300:#ffffff:6 || screen_fail "the zoomed picture"

# File, Export, Encapsulated Postscript: the zoomed rectangle's bounding box.
screen_key "$window" alt+f e e
dialog=$(screen_wait_window "Export EPS file")
xdotool type --delay 10 "$work/pics/zoomed"
screen_key "$dialog" Return
screen_poll 10 grep -q '^stroke$' zoomed.eps || screen_fail "no zoomed.eps"
box="%%BoundingBox: $((zl / 4)) $(((3120 - zb) / 4)) $((zr / 4)) $(((3120 - zt) / 4))"
grep -qxF "$box" zoomed.eps || screen_fail "zoomed.eps: $(grep BoundingBox zoomed.eps), expected $box"

# Refresh (Escape) shows the whole picture again.
screen_key "$window" Escape
screen_shot "$window" viewer_refreshed
"$probe" at "$ORVIK_SCREENS_DIR/viewer_refreshed.png" 0 "$top" "$w" "$h" "${lines[@]}" \
    "${blank[@]}" || screen_fail "the picture after Refresh"

# The same rectangle dragged upwards zooms the same way, the right way up.
xdotool mousemove --window "$window" $x1 $((top + y2)) mousedown 1 \
    mousemove --window "$window" $((x1 + 40)) $((top + y2 - 30)) \
    mousemove --window "$window" $x2 $((top + y1)) mouseup 1
screen_shot "$window" viewer_up_drag
"$probe" at "$ORVIK_SCREENS_DIR/viewer_up_drag.png" "$vl" "$vt" "$vw" "$vh" \
    1800:2300:#000000:90 1400:1720:#000000:90 2048:1200:#000000:90 1500:1560:#000000:90 \
    2600:1100:#ffffff:6 1400:2100:#ffffff:6 1923:2300:#ffffff:6 ||
    screen_fail "the picture zoomed by an upward drag"
screen_key "$window" Escape

# A selection dragged leftwards has no zoom window: the whole picture stays,
# and an EPS export has the whole picture's bounding box.
xdotool mousemove --window "$window" $x2 $((top + y1)) mousedown 1 \
    mousemove --window "$window" $((x2 - 40)) $((top + y1 + 30)) \
    mousemove --window "$window" $x1 $((top + y2)) mouseup 1
screen_shot "$window" viewer_left_drag
"$probe" at "$ORVIK_SCREENS_DIR/viewer_left_drag.png" 0 "$top" "$w" "$h" "${lines[@]}" \
    "${blank[@]}" || screen_fail "the picture after a leftward drag"
screen_key "$window" alt+f e e
dialog=$(screen_wait_window "Export EPS file")
xdotool type --delay 10 "$work/pics/leftwards"
screen_key "$dialog" Return
screen_poll 10 grep -q '^stroke$' leftwards.eps || screen_fail "no leftwards.eps"
grep -qxF "%%BoundingBox: 0 0 1024 780" leftwards.eps ||
    screen_fail "leftwards.eps: $(grep BoundingBox leftwards.eps), expected the whole picture's"
screen_key "$window" Escape

# Save File As writes the loaded bytes unchanged, ".wqm" added to the name.
screen_key "$window" ctrl+s
dialog=$(screen_wait_window "Save as")
xdotool type --delay 10 "$work/pics/copy"
screen_key "$dialog" Return
screen_poll 10 test -s copy.wqm || screen_fail "no copy.wqm"
cmp copy.wqm cross_box.wqm || screen_fail "copy.wqm differs from cross_box.wqm"

screen_key "$window" ctrl+q
screen_wait_exit "$viewer" 10
[[ $SCREEN_STATUS == 0 ]] || screen_fail "wqmview ended with status $SCREEN_STATUS after Ctrl+Q"
