#!/usr/bin/env bash
# The first error on the Graphics page, in the IDE started through its own
# start: a graph plotted from the console fills the page above the Command
# Window; a command that fails with a one-line error opens the Error Output
# at about the height of that entry, and the graph keeps most of its canvas
# (its x axis moves up by the dock's height, not by half the canvas).
source "$(dirname "$0")/graphpage_console.sh"

graph_start
graph_command "plotXY(1:10, (1:10)^2);"
# The curve, in the default colour of the first curve (orange).
screen_wait_region "$GRAPH_WINDOW" 900 150 260 250 "#FC8D62" 10 0.002
screen_shot "$GRAPH_WINDOW" graphpage_errordock_before
before=$(graph_first_dark "$ORVIK_SCREENS_DIR/graphpage_errordock_before.png" 700 85 515)
[[ -n $before ]] || screen_fail "graphpage_errordock_before.png: no x axis in the canvas"
# The canvas reaches down to the Command Window (at y 512 of 750).
((before > 440)) || screen_fail "graphpage_errordock_before.png: the x axis is at y $before"

graph_command "x = nosuchname + 1;"
# The entry's red icon shows in the dock.
screen_wait_region "$GRAPH_WINDOW" 90 100 60 420 "#C8322D" 10 0.002
screen_shot "$GRAPH_WINDOW" graphpage_errordock
png="$ORVIK_SCREENS_DIR/graphpage_errordock.png"
screen_expect_region "$png" 90 100 60 420 "#C8322D" 10 0.002
after=$(graph_first_dark "$png" 700 85 515)
[[ -n $after ]] || screen_fail "graphpage_errordock.png: no x axis left in the canvas"
# A one-line entry is about 45 px high; the dock with its title and frame
# takes well under 160 px of the canvas's 430.
((before - after <= 150)) ||
    screen_fail "graphpage_errordock.png: the x axis went up from y $before to y $after"
((before - after >= 40)) ||
    screen_fail "graphpage_errordock.png: the x axis stayed at y $after: no dock opened above the console"
# The entry's text, dark on white right of its icon cell.
screen_expect_region "$png" 140 $((after + 65)) 250 40 "#000000" 45 0.03
graph_quit
exit 0
