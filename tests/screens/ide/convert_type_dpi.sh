#!/usr/bin/env bash
# A column's type changed in the Data page, in the IDE started as a person
# starts it with a fresh home, on a screen of ORVIK_SCREEN_DPI dots per inch
# (96 and 144 each run this): a string column made a category column through
# the Type cell of the Variables tab and the Convert Type dialog. The dialog
# shows the whole "New Column Name" of its line edit, the conversion (which
# names the library's column type constants) adds no rows to the Symbols
# tree, and one click into the console then takes what is typed.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

dpi=${ORVIK_SCREEN_DPI:-96}
screen_fresh_home

# Where the rows lie in the main window at each scale: the dataframe's row
# in the Symbols tree, the Variables tab and its first Type cell, and the
# Symbols tree's rows above the Dataframe group (Numeric, String,
# Structure) as x y width height.
case $dpi in
96)
    symbol="138 153" variables="887 102" type_cell="1040 158" groups="80 86 250 44" ;;
144)
    symbol="186 216" variables="799 145" type_cell="1028 228" groups="100 117 255 64" ;;
*) screen_fail "no places known for a screen of $dpi dpi" ;;
esac
scale=$(awk -v d="$dpi" 'BEGIN { print d / 96 }')

# rows_picture NAME: the Symbols tree's group rows above Dataframe, cut from
# a picture of the main window.
rows_picture() {
    screen_shot "$window" "$1"
    # shellcheck disable=SC2086
    set -- "$1" $groups
    convert "$ORVIK_SCREENS_DIR/$1.png" -crop "${4}x${5}+${2}+${3}" +repage \
        "$ORVIK_SCREEN_WORK/$1_rows.png"
}

# same_pictures A B: the two cut pictures are the same, pixel for pixel.
same_pictures() {
    [[ "$(compare -metric AE "$ORVIK_SCREEN_WORK/$1_rows.png" "$ORVIK_SCREEN_WORK/$2_rows.png" \
        null: 2>&1)" == 0 ]]
}

screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1" 60)
screen_wait_region "$window" 0 0 300 18 "#000000" 60 0.01
screen_click "$window" 800 650
xdotool type --delay 10 'sales = dftype(asdf({ 1 5, 2 7, 3 9 }, "region" $| "amount"), "string", 1);'
screen_key "$window" Return
sleep 1
screen_key "$window" ctrl+3
sleep 1
# shellcheck disable=SC2086
xdotool mousemove --window "$window" $symbol click --repeat 2 1
sleep 2
# shellcheck disable=SC2086
screen_click "$window" $variables
rows_picture "convert_type_dpi${dpi}_before"

# The region column's type: Category, two rows down the list.
# shellcheck disable=SC2086
screen_click "$window" $type_cell
sleep 1
xdotool key Down Down Return
dialog=$(screen_wait_window "Convert Type" 20)
sleep 0.5
screen_shot "$dialog" "convert_type_dpi${dpi}"
/usr/bin/python3 - "$ORVIK_SCREENS_DIR/convert_type_dpi${dpi}.png" <<'CHECK' ||
import sys
from PIL import Image
# The row of "Create New Column": of the rows above the buttons, the one
# whose text reaches furthest right (its placeholder "New Column Name",
# grey in the line edit). The text must end well before the edit's right
# border (a vertical line of the frame's grey): an elided "New Co..." runs
# up to it.
im = Image.open(sys.argv[1]).convert("L")
w, h = im.size
def last_dark(y):
    xs = [x for x in range(w) if im.getpixel((x, y)) < 150]
    return max(xs) if xs else -1
y = max(range(int(h * 0.65)), key=last_dark)
text_end = last_dark(y)
def frame(x):
    return all(140 <= im.getpixel((x, y + d)) <= 215 for d in (-4, 0, 4))
border = next((x for x in range(text_end + 1, w) if frame(x)), None)
assert border is not None, f"no frame right of the text on row {y}"
gap = border - text_end
print(f"row {y}: the text ends at {text_end}, the line edit at {border}: {gap} px free")
assert gap >= 20, f"the placeholder text reaches the line edit's end ({gap} px free)"
CHECK
    screen_fail "convert_type_dpi${dpi}.png: \"New Column Name\" does not fit its line edit at ${dpi} dpi"
read -r dw dh < <(screen_size "$dialog")
apply_x=$(awk -v w="$dw" -v s="$scale" 'BEGIN { printf "%d", w - 86 * s }')
apply_y=$(awk -v h="$dh" -v s="$scale" 'BEGIN { printf "%d", h - 24 * s }')
screen_click "$dialog" "$apply_x" "$apply_y"
screen_poll 10 bash -c "! xdotool search --onlyvisible --name '^Convert Type\$' >/dev/null" ||
    screen_fail "Apply Conversion left the Convert Type dialog open"
sleep 2
rows_picture "convert_type_dpi${dpi}_after"
same_pictures "convert_type_dpi${dpi}_before" "convert_type_dpi${dpi}_after" ||
    screen_fail "convert_type_dpi${dpi}_after.png: the conversion added rows to the Symbols tree"

# One click into the console, then a new variable typed: it joins the tree.
screen_click "$window" 800 650
xdotool type --delay 20 'yy = 12;'
xdotool key Return
sleep 2
rows_picture "convert_type_dpi${dpi}_typed"
! same_pictures "convert_type_dpi${dpi}_after" "convert_type_dpi${dpi}_typed" ||
    screen_fail "convert_type_dpi${dpi}_typed.png: the console took nothing of what was typed after one click"

screen_click "$window" 800 650
screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
exit 0
