#!/usr/bin/env bash
# A double click on a graph in the layout tool, in the IDE started through
# its own start, turns the Zoom/Pan tool on and leaves the graph selected:
# its blue frame shows along the item's top edge.
source "$(dirname "$0")/graphpage_console.sh"

graph_start
graph_command 'plotXY(1:10, (1:10)^2);'
# The curve's colour on the canvas.
screen_wait_region "$GRAPH_WINDOW" 150 80 1000 420 "#FC8D62" 15 0.001
xdotool mousemove --window "$GRAPH_WINDOW" 500 250 click --repeat 2 --delay 80 1
sleep 1
screen_shot "$GRAPH_WINDOW" graphpage_double_click_frame
png="$ORVIK_SCREENS_DIR/graphpage_double_click_frame.png"
# The first row from y 60 to 160 of column 400 in the frame's blue,
# (66, 133, 244); the frame runs along it.
top=$(convert "$png" -crop 1x101+400+60 +repage -depth 8 txt:- |
    awk -F'[ ,:()]+' 'NR > 1 && $3 < 110 && $4 > 100 && $4 < 170 && $5 > 200 && y == "" { y = $2 + 60 } END { print y }')
[[ -n "$top" ]] || screen_fail "$(basename "$png"): no selection frame after the double click"
screen_expect_region "$png" 300 "$top" 400 1 "#4285F4" 10 0.9
graph_quit
exit 0
