#!/usr/bin/env bash
# An arrow on the Graphics page, in the IDE started as a person starts it
# with a fresh home, on a screen of ORVIK_SCREEN_DPI dots per inch (100 and
# 144 each run this): a click on the arrow's line selects it, and so does
# the first click on it after the graph was exported through File > Export
# Graph: the arrow's part of the page then looks as it did after the click
# before the export, its selection frame drawn around it.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

dpi=${ORVIK_SCREEN_DPI:-96}
name=graphpage_arrow_export_dpi$dpi
screen_fresh_home
screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1" 60)
screen_wait_region "$window" 0 0 300 18 "#000000" 60 0.01
screen_click "$window" 800 650
xdotool type --delay 10 'struct plotAnnotation a; a.lineColor = "#0000ff"; a.lineWidth = 2; a.lineStyle = 1; plotXY(seqa(0, 1, 11), seqa(0, 1, 11)); plotAddArrow(a, 1, 9, 4, 7, 15);'
screen_key "$window" Return
sleep 3
screen_shot "$window" "${name}_drawn"
drawn="$ORVIK_SCREENS_DIR/${name}_drawn.png"

# The box of the arrow's blue pixels on the canvas (right of the mode bar,
# below the tabs, above the console), and its line in the column half way
# across. blue_box PNG [OPTIONS] prints WxH+X+Y of the blue pixels.
blue_box() {
    convert "$1" "${@:2}" -alpha off -fuzz 10% -fill white +opaque "#0000ff" \
        -fill black -opaque "#0000ff" -format '%@' info: 2>/dev/null
}
read -r ww wh < <(identify -format '%w %h\n' "$drawn")
ax=110 ay=110
box=$(blue_box "$drawn" -crop "$((ww - ax))x$((wh * 6 / 10 - ay))+${ax}+${ay}" +repage)
[[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || screen_fail "no blue arrow found: $box"
bw=${BASH_REMATCH[1]} bh=${BASH_REMATCH[2]} bx=$((ax + BASH_REMATCH[3])) by=$((ay + BASH_REMATCH[4]))
((bw > 100 && bh > 20)) || screen_fail "the arrow's box is only ${bw}x${bh}"
cx=$((bx + bw / 2))
column=$(blue_box "$drawn" -crop "3x${bh}+$((cx - 1))+${by}" +repage)
[[ "$column" =~ ^[0-9]+x([1-9][0-9]*)\+[0-9]+\+([0-9]+)$ ]] || screen_fail "no line at x = $cx: $column"
cy=$((by + BASH_REMATCH[2] + BASH_REMATCH[1] / 2))
echo "arrow box ${bw}x${bh} at ($bx, $by); its line at ($cx, $cy)"
region="$((bw + 60))x$((bh + 60))+$((bx - 30))+$((by - 30))"

# A click on the line: the arrow is selected, its frame drawn around it.
screen_click "$window" "$cx" "$cy"
sleep 1
screen_shot "$window" "${name}_selected"
convert "$ORVIK_SCREENS_DIR/${name}_selected.png" -crop "$region" +repage "$ORVIK_SCREEN_WORK/selected.png"
convert "$drawn" -crop "$region" +repage "$ORVIK_SCREEN_WORK/drawn.png"
frame=$(compare -metric AE -fuzz 5% "$ORVIK_SCREEN_WORK/selected.png" "$ORVIK_SCREEN_WORK/drawn.png" null: 2>&1 || true)
((${frame%.*} > 100)) || screen_fail "a click on the arrow's line drew no frame ($frame pixels changed)"

# A click on the graph below the arrow, then File > Export Graph as a PNG
# (into a name no earlier run left, which the dialog would ask to replace).
rm -f "$ORVIK_SCREEN_WORK/exported.png"
screen_click "$window" "$((bx + bw / 2))" "$((by + bh + 60))"
sleep 1
# In the File menu "e" marks Close All and Export Graph: the second press
# reaches Export Graph.
screen_click "$window" 20 13
sleep 1
xdotool key --delay 300 e e Return
dialog=$(screen_wait_window "Save As" 20)
xdotool windowfocus --sync "$dialog"
xdotool key ctrl+a
xdotool type --delay 10 "$ORVIK_SCREEN_WORK/exported.png"
xdotool key Return
screen_poll 20 test -s "$ORVIK_SCREEN_WORK/exported.png" || screen_fail "Export Graph wrote no picture"
sleep 1
cp "$ORVIK_SCREEN_WORK/exported.png" "$ORVIK_SCREENS_DIR/${name}_exported.png"
exported=$(blue_box "$ORVIK_SCREEN_WORK/exported.png")
[[ "$exported" =~ ^[0-9]+x[0-9]+\+[0-9]+\+[0-9]+$ ]] || screen_fail "the exported picture holds no arrow"

# The first click on the line after the export selects the arrow again.
screen_click "$window" "$cx" "$cy"
sleep 1
screen_shot "$window" "${name}_after_export"
convert "$ORVIK_SCREENS_DIR/${name}_after_export.png" -crop "$region" +repage "$ORVIK_SCREEN_WORK/after.png"
screen_expect_like "$ORVIK_SCREEN_WORK/after.png" "$ORVIK_SCREEN_WORK/selected.png" 5 20

screen_click "$window" 800 650
screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
