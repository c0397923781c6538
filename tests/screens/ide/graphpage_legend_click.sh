#!/usr/bin/env bash
# A legend entry clicked in the Zoom/Pan tool, in the IDE started through
# its own start: two curves plotted from the console with their legend at
# the top left; a double click on the legend turns the tool on; a click on
# the first entry hides its curve, and the legend shows it at once, the
# entry's key faded while the second keeps its colour; a second click shows
# the curve and its key in full colour again.
source "$(dirname "$0")/graphpage_console.sh"

graph_start
graph_command 'struct plotControl p; p = plotGetDefaults("xy"); plotSetLegend(&p, "first" $| "second", "top left"); x = seqa(1, 1, 10); plotXY(p, x, x ~ (11 - x));'
first="#FC8D62" second="#8DA0CB"
# The legend's box at the top left of the canvas; the first entry's key at
# its left, the second's further right; the canvas below it.
legend=(172 116 150 30)
key=(178 126 20 8)
canvas=(150 160 1000 310)
share() { screen_region_share "$1" "${@:2:4}" "$6" 15; }
screen_wait_region "$GRAPH_WINDOW" "${key[@]}" "$first" 15 0.2
screen_shot "$GRAPH_WINDOW" graphpage_legend_click_shown
png="$ORVIK_SCREENS_DIR/graphpage_legend_click_shown.png"
screen_expect_region "$png" "${key[@]}" "$first" 15 0.2
curve_before=$(share "$png" "${canvas[@]}" "$first")
awk -v s="$curve_before" 'BEGIN { exit !(s > 0.002) }' || screen_fail "$(basename "$png"): no first curve"

# Double click on the legend: the Zoom/Pan tool. The first click after it
# may only end the double click: a second follows while the curve shows.
screen_click "$GRAPH_WINDOW" 188 130
xdotool click 1
sleep 0.7
hidden() {
    screen_region_shown "$GRAPH_WINDOW" "${canvas[@]}" "$first" 15 0.0005 && return 1
    return 0
}
screen_click "$GRAPH_WINDOW" 188 130
screen_poll 3 hidden || { screen_click "$GRAPH_WINDOW" 188 130; screen_poll 5 hidden || true; }
screen_shot "$GRAPH_WINDOW" graphpage_legend_click_hidden
png="$ORVIK_SCREENS_DIR/graphpage_legend_click_hidden.png"
curve=$(share "$png" "${canvas[@]}" "$first")
awk -v s="$curve" -v b="$curve_before" 'BEGIN { exit !(s < b / 4) }' ||
    screen_fail "$(basename "$png"): the click left $curve of $curve_before of the curve"
# In the same picture, the key is faded, the other key is not.
key_share=$(share "$png" "${key[@]}" "$first")
awk -v s="$key_share" 'BEGIN { exit !(s < 0.05) }' ||
    screen_fail "$(basename "$png"): the hidden curve's key keeps $key_share of its colour"
screen_expect_region "$png" 240 126 20 8 "$second" 15 0.2

# Shown again: the curve and the key in full colour.
screen_click "$GRAPH_WINDOW" 188 130
shown() { screen_region_shown "$GRAPH_WINDOW" "${key[@]}" "$first" 15 0.2; }
screen_poll 5 shown || true
screen_shot "$GRAPH_WINDOW" graphpage_legend_click_again
png="$ORVIK_SCREENS_DIR/graphpage_legend_click_again.png"
screen_expect_region "$png" "${key[@]}" "$first" 15 0.2
curve=$(share "$png" "${canvas[@]}" "$first")
awk -v s="$curve" -v b="$curve_before" 'BEGIN { exit !(s > b / 2) }' ||
    screen_fail "$(basename "$png"): the second click left the curve hidden ($curve)"
graph_quit
exit 0
