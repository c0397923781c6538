#!/usr/bin/env bash
# The row fields of the import dialog's Import Options tab, in the IDE
# started as a person starts it with a fresh home, on a screen of
# ORVIK_SCREEN_DPI dots per inch (100 and 144 each run this): a delimited
# text file opened through the Data page's File > Import Data, and a row
# number of five digits typed into the first field of "Row Range", which
# shows it whole: "12345" reaches further right than "1234" by about a
# digit.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

dpi=${ORVIK_SCREEN_DPI:-100}
screen_fresh_home
printf 'a,b\n1,2\n3,4\n' >"$HOME/orvik26/rows.csv"

# Where things lie in the import dialog: the Import Options tab, a point
# inside the first row range field, and that field's text rows (from just
# inside its left edge on) as x y width height.
case $dpi in
100) options="156 88" field="137 520" field_rows="115 512 80 16" ;;
144) options="218 114" field="180 668" field_rows="158 658 110 20" ;;
*) screen_fail "no places known for a screen of $dpi dpi" ;;
esac

screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1" 60)
screen_wait_region "$window" 0 0 300 18 "#000000" 60 0.01
sleep 1
screen_key "$window" ctrl+3
sleep 1
# File > Import Data, and the file's path typed into the file dialog.
screen_key "$window" alt+f
sleep 0.5
xdotool key --delay 50 i
chooser=$(screen_wait_window "Import Data" 20)
sleep 0.5
screen_key "$chooser" ctrl+a
xdotool type --delay 20 "$HOME/orvik26/rows.csv"
xdotool key Return
dialog=$(screen_wait_window "Import Data [$HOME/orvik26/rows.csv]" 30)
sleep 1
# shellcheck disable=SC2086
screen_click "$dialog" $options
sleep 0.5

text_width() {
    # shellcheck disable=SC2086
    screen_click "$dialog" $field
    screen_key "$dialog" ctrl+a
    xdotool type --delay 30 "$1"
    xdotool key Home
    sleep 0.5
    screen_shot "$dialog" "import_row_fields_dpi${dpi}_$1"
    # shellcheck disable=SC2086
    /usr/bin/python3 - "$ORVIK_SCREENS_DIR/import_row_fields_dpi${dpi}_$1.png" $field_rows <<'CHECK'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("L")
x0, y0, w, h = map(int, sys.argv[2:6])
cols = [x for x in range(x0, x0 + w) if any(im.getpixel((x, y)) < 60 for y in range(y0, y0 + h))]
# The digits: the first run of dark columns with gaps of a few pixels at
# most (the field's frame is lighter; the "to" after it lies further on).
end = cols[0] if cols else 0
for x in cols[1:]:
    if x - end > 6:
        break
    end = x
print(end - cols[0] if cols else 0)
CHECK
}
short=$(text_width 1234)
long=$(text_width 12345)
digit=$(awk -v d="$dpi" 'BEGIN { printf "%d", 4 * d / 100 }')
((short > 0 && long - short >= digit)) ||
    screen_fail "import_row_fields_dpi${dpi}_12345.png: the row field cuts \"12345\" (its text $long px wide, \"1234\" $short px)"

screen_key "$dialog" Escape
screen_poll 10 bash -c "! xdotool search --onlyvisible --name '^Import Data \\[' >/dev/null" ||
    screen_fail "Escape left the import dialog open"
screen_key "$window" ctrl+q
screen_wait_exit "$ide" 30
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
exit 0
