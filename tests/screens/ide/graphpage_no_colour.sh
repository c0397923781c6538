#!/usr/bin/env bash
# Graph colours that name no colour, in the IDE started through its own
# start: a plotControl whose background and line colours are "nocolour"
# shows the graph as the empty texts would, on the profile's white
# background with the first curve in the profile's first colour (orange),
# not as a black canvas.
source "$(dirname "$0")/graphpage_console.sh"

graph_start
graph_command 'struct plotControl p; p = plotGetDefaults("xy"); p.background = "nocolour"; p.lineColors = "nocolour"; plotXY(p, 1|2|3, 1|3|2);'
screen_wait_region "$GRAPH_WINDOW" 900 150 260 250 "#FC8D62" 10 0.002
screen_shot "$GRAPH_WINDOW" graphpage_no_colour
png="$ORVIK_SCREENS_DIR/graphpage_no_colour.png"
# The curve in orange, and the canvas around it white: most of the plot
# area holds no line.
screen_expect_region "$png" 900 150 260 250 "#FC8D62" 10 0.002
screen_expect_region "$png" 300 120 800 300 "#FFFFFF" 5 0.8
graph_quit
exit 0
