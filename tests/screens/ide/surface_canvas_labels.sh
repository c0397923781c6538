#!/usr/bin/env bash
# A surface graph painted on the canvas, as on a display whose OpenGL is
# older than 2.1 (Mesa told to report 2.0), in the IDE started as a person
# starts it with a fresh home: drawn from the console with the camera in
# front and low, where the depth axis is seen end on. Its five numbers
# would all stand on one spot right of the box's lower right corner; there
# the picture stays blank, while the heights left of the box and the x
# numbers under it are drawn.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

screen_fresh_home
export MESA_GL_VERSION_OVERRIDE=2.0
screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1" 60)
screen_wait_region "$window" 0 0 300 18 "#000000" 60 0.01
screen_click "$window" 800 650
xdotool type --delay 10 "x = seqa(-2, 0.4, 11)'; y = seqa(-1, 0.2, 11); struct plotControl p;"
screen_key "$window" Return
screen_click "$window" 800 650
xdotool type --delay 10 'p = plotGetDefaults("surface"); p.surface.camera = 0; plotSurface(p, x, y, x .* x + y .* y);'
screen_key "$window" Return
sleep 4
shot="$ORVIK_SCREENS_DIR/surface_canvas_front_low.png"
screen_shot "$window" surface_canvas_front_low

# The box spans x 357-921 and y 143-453 of the window; the end of the x
# axis ("2") sits under its lower right corner.
screen_expect_region "$shot" 935 425 200 60 "#ffffff" 10 1.0
# The heights (0 to 5) left of the box and the x numbers under it.
share=$(screen_region_share "$shot" 320 130 36 335 "#ffffff" 10)
awk -v s="$share" 'BEGIN { exit !(s < 0.99) }' || screen_fail "no heights left of the box ($share white)"
share=$(screen_region_share "$shot" 340 445 600 18 "#ffffff" 10)
awk -v s="$share" 'BEGIN { exit !(s < 0.99) }' || screen_fail "no x numbers under the box ($share white)"

screen_click "$window" 800 650
screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
exit 0
