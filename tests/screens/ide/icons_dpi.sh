#!/usr/bin/env bash
# The tool bar and mode bar icons grow with the text on a screen of more
# dots per inch (96 and 144 each run this), in the IDE started as a person
# starts it with a fresh home: the Save icon of the tool bar (a blue disk
# 12 pixels wide at 96 dpi) and the widest white row of the mode bar's icons
# (the Edit and Help icons, 32 pixels at 96 dpi) are drawn at the scale of
# the screen, not at their picture files' sizes.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

dpi=${ORVIK_SCREEN_DPI:-96}
screen_fresh_home
scaled() { echo $(($1 * dpi / 96)); }

screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1" 60)
screen_wait_region "$window" 0 0 300 18 "#000000" 60 0.01
# The console's banner: the window has drawn its pages.
screen_wait_region "$window" 440 540 400 40 "#000000" 45 0.01
screen_shot "$window" "icons_dpi${dpi}"
png="$ORVIK_SCREENS_DIR/icons_dpi${dpi}.png"

# The Save icon: the bounding box of its blue, left of the tool bar's blue
# dot.
save=$(convert "$png" -crop "$(scaled 104)x$(scaled 30)+0+$(scaled 20)" +repage -alpha off \
    -fuzz 15% -fill "#FE01FD" -opaque "#286CC2" -fill black +opaque "#FE01FD" -format "%@" info:)
[[ $save =~ ^([0-9]+)x([0-9]+) ]] || screen_fail "no Save icon in the tool bar at ${dpi} dpi ($save)"
width=${BASH_REMATCH[1]}
((width >= $(scaled 12) - 3 && width <= $(scaled 12) + 3)) ||
    screen_fail "the Save icon is ${width} pixels wide at ${dpi} dpi, not about $(scaled 12)"

# The mode bar: the most white pixels in one row.
widest=$(convert "$png" -crop "$(scaled 64)x$(scaled 500)+0+$(scaled 60)" +repage -alpha off \
    -depth 8 txt:- | awk -F'[ ,:()]+' 'NR > 1 && $3 > 247 && $4 > 247 && $5 > 247 { n[$2]++ }
        END { m = 0; for (y in n) if (n[y] > m) m = n[y]; print m }')
((widest >= $(scaled 32) - 3 && widest <= $(scaled 32) + 4)) ||
    screen_fail "the mode bar's icons are ${widest} pixels wide at ${dpi} dpi, not about $(scaled 32)"

screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
exit 0
