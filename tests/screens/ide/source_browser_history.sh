#!/usr/bin/env bash
# The Source Browser's history through a restart of the IDE, started as a
# person starts it with a fresh home, on a screen of ORVIK_SCREEN_DPI dots
# per inch (100 and 144 each run this): two searches (the second with a
# pattern of its own) and Ctrl+Q store the search terms, the pattern and
# their current entries in the settings; the next start shows the Search
# tab as it was left, the last term and the pattern in their boxes. At
# either scale "Current Working Directory" fits the directory box and four
# digits the size field.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

dpi=${ORVIK_SCREEN_DPI:-100}
screen_fresh_home
conf="$XDG_CONFIG_HOME/Tavmor Systems, Inc./ORVIK.conf"
printf 'x = alpha + 1;\nbeta = alpha;\n' >"$HOME/orvik26/prog.src"

# The Search tab's three boxes and buttons in the docked browser, the
# directory box, and the Advanced tab's size field (its text rows, from its
# left edge to well past its right one), as x y width height in the main
# window; a point inside the size field.
case $dpi in
100) boxes="648 565 330 125" directory="734 635 240 20" size_field="786 643 60 16" size_click="800 651" ;;
144) boxes="410 465 470 175" directory="545 562 330 26" size_field="606 580 80 20" size_click="628 589" ;;
*) screen_fail "no places known for a screen of $dpi dpi" ;;
esac

# tab_picture NAME: the Search tab cut from a picture of the main window.
tab_picture() {
    screen_shot "$window" "$1"
    # shellcheck disable=SC2086
    set -- "$1" $boxes
    convert "$ORVIK_SCREENS_DIR/$1.png" -crop "${4}x${5}+${2}+${3}" +repage \
        "$ORVIK_SCREEN_WORK/$1_tab.png"
}
# differing A B: the number of pixels in which the two cut pictures differ.
differing() {
    compare -metric AE -fuzz 10% "$ORVIK_SCREEN_WORK/$1_tab.png" "$ORVIK_SCREEN_WORK/$2_tab.png" \
        null: 2>&1 || true
}

start_ide() {
    screen_start "orvik$1" "$ORVIK_BIN_DIR/orvik"
    ide=$SCREEN_PID
    window=$(screen_wait_window "ORVIK 26.1" 60)
    screen_wait_region "$window" 0 0 300 18 "#000000" 60 0.01
    sleep 1
    # Ctrl+Shift+F shows the browser with the keys in its search box.
    screen_key "$window" ctrl+shift+f
    sleep 1
}
quit_ide() {
    screen_key "$window" ctrl+q
    screen_wait_exit "$ide" 30
    [[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
}

# A first start and end with the browser shown, so that the two starts
# compared below lay out the docks alike (from the stored layout).
start_ide 1
quit_ide

start_ide 2
tab_picture "source_browser_dpi${dpi}_fresh"
# "Current Working Directory" whole in its box: the text, from its first
# dark column to its last before the arrow and the "..." button (runs of
# dark columns at most 14 wide at the end), is as wide as the whole text
# is at that scale (167 pixels at 100 dpi).
# shellcheck disable=SC2086
width=$(/usr/bin/python3 - "$ORVIK_SCREENS_DIR/source_browser_dpi${dpi}_fresh.png" $directory <<'CHECK'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("L")
x0, y0, w, h = map(int, sys.argv[2:6])
cols = [x for x in range(x0, x0 + w) if any(im.getpixel((x, y)) < 120 for y in range(y0, y0 + h))]
runs = []
for x in cols:
    if runs and x - runs[-1][1] <= 6:
        runs[-1][1] = x
    else:
        runs.append([x, x])
while runs and runs[-1][1] - runs[-1][0] <= 14:
    runs.pop()
print(runs[-1][1] - runs[0][0] if runs else 0)
CHECK
)
want=$(awk -v d="$dpi" 'BEGIN { printf "%d", 0.9 * 167 * d / 100 }')
((width >= want)) ||
    screen_fail "source_browser_dpi${dpi}_fresh.png: the directory box shows $width pixels of its text, not the whole (about $want)"
xdotool type --delay 20 alpha
xdotool key Return
sleep 1
screen_key "$window" ctrl+shift+f
xdotool type --delay 20 beta
# Tab leads to the pattern box; Shift+Tab back to the term, whose Return
# searches with both.
xdotool key Tab ctrl+a
xdotool type --delay 20 '*.s*'
xdotool key shift+Tab Return
sleep 1
# Ctrl+Shift+F again: the keys in the search box, its text selected, as
# the next start shows it.
screen_key "$window" ctrl+shift+f
sleep 1
tab_picture "source_browser_dpi${dpi}_left"
[[ $(differing "source_browser_dpi${dpi}_fresh" "source_browser_dpi${dpi}_left") -gt 200 ]] ||
    screen_fail "source_browser_dpi${dpi}_left.png: the boxes do not show the searches"
quit_ide

# What the settings hold: the terms newest first, the pattern after the two
# built-in ones, each box's current entry.
value() { awk -v k="x64\\\\SourceBrowser\\\\$1=" 'index($0, k) == 1 { print substr($0, length(k) + 1) }' "$conf"; }
[[ "$(value SearchTerms)" == "beta, alpha" ]] ||
    screen_fail "SearchTerms is \"$(value SearchTerms)\", expected \"beta, alpha\""
[[ "$(value SearchTermsIndex)" == 0 ]] || screen_fail "SearchTermsIndex is \"$(value SearchTermsIndex)\""
[[ "$(value FilePatterns)" == "*.s*" ]] ||
    screen_fail "FilePatterns is \"$(value FilePatterns)\", expected \"*.s*\""
[[ "$(value FilePatternsIndex)" == 2 ]] || screen_fail "FilePatternsIndex is \"$(value FilePatternsIndex)\""

start_ide 3
tab_picture "source_browser_dpi${dpi}_restored"
# The same boxes; only the caret in the term may be at another blink.
[[ $(differing "source_browser_dpi${dpi}_left" "source_browser_dpi${dpi}_restored") -le 40 ]] ||
    screen_fail "source_browser_dpi${dpi}_restored.png: the Search tab does not show the last term and pattern"

# The Advanced tab's size field takes four digits and shows them whole:
# "1000" reaches further right than "100" by about a digit.
screen_key "$window" alt+a
sleep 0.5
size_span() {
    # shellcheck disable=SC2086
    screen_click "$window" $size_click
    screen_key "$window" ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Home
    sleep 0.5
    screen_shot "$window" "source_browser_dpi${dpi}_size$1"
    # shellcheck disable=SC2086
    /usr/bin/python3 - "$ORVIK_SCREENS_DIR/source_browser_dpi${dpi}_size$1.png" $size_field <<'CHECK'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("L")
x0, y0, w, h = map(int, sys.argv[2:6])
cols = [x for x in range(x0, x0 + w) if any(im.getpixel((x, y)) < 60 for y in range(y0, y0 + h))]
print(cols[-1] - cols[0] if cols else 0)
CHECK
}
short=$(size_span 100)
long=$(size_span 1000)
digit=$(awk -v d="$dpi" 'BEGIN { printf "%d", 4 * d / 100 }')
((long - short >= digit)) ||
    screen_fail "source_browser_dpi${dpi}_size1000.png: the size field cuts \"1000\" (its text $long px wide, \"100\" $short px)"
quit_ide
exit 0
