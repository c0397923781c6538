#!/usr/bin/env bash
# The IDE started as a person starts it, from a folder of the user's with a
# fresh home, on a 1600x1000 screen of ORVIK_SCREEN_DPI dots per inch (96,
# 120 and 144 each run this): the main window, the Preferences dialog and the
# Import Data dialog of a CSV file all lie inside the screen, so that their
# buttons can be reached, and the window is drawn at its own size (a screen
# of a little over 96 dots per inch once doubled everything, menus included).
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

dpi=${ORVIK_SCREEN_DPI:-96}
export HOME="$ORVIK_SCREEN_WORK/home" XDG_CONFIG_HOME="$ORVIK_SCREEN_WORK/home/.config"
export TMPDIR="$ORVIK_SCREEN_WORK/tmp"
rm -rf "$HOME" "$TMPDIR"
mkdir -p "$HOME/work" "$TMPDIR"
printf 'name,weight,height\nada,61.5,172\nbob,80,181\n' >"$HOME/work/data.csv"
cd "$HOME/work"

# expect_on_screen WINDOW WHAT: the whole window lies inside the screen.
expect_on_screen() {
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    ((X >= 0 && Y >= 0 && X + WIDTH <= 1600 && Y + HEIGHT <= 1000)) ||
        screen_fail "$2 at ${dpi} dpi lies at ${X},${Y} with size ${WIDTH}x${HEIGHT}, outside the 1600x1000 screen"
}

# The height of the menu bar: the rows from the top of the picture at x = 1100
# (right of the menu titles) down to the first dark row of the tool bar.
menu_bar_height() {
    convert "$1" -crop 1x80+1100+0 -colorspace gray -depth 8 txt:- |
        awk -F'[ ,:()]+' 'NR > 1 && $4 < 128 { print $2; found = 1; exit } END { if (!found) print 80 }'
}

screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1" 60)
expect_on_screen "$window" "the main window"
screen_wait_region "$window" 0 0 300 18 "#000000" 60 0.01
screen_shot "$window" "mainwindow_dpi${dpi}"
menu=$(menu_bar_height "$ORVIK_SCREENS_DIR/mainwindow_dpi${dpi}.png")
((menu >= 16 && menu <= 36)) ||
    screen_fail "the menu bar is ${menu} pixels high at ${dpi} dpi (drawn at twice its size?)"

# Tools > Preferences, the menu's last entry.
screen_key "$window" alt+t Up Return
prefs=$(screen_wait_window "Preferences" 20)
expect_on_screen "$prefs" "the Preferences dialog"
screen_shot "$prefs" "preferences_dpi${dpi}"
screen_key "$prefs" Escape
screen_poll 10 bash -c "! xdotool search --onlyvisible --name '^Preferences\$' >/dev/null" ||
    screen_fail "Escape left the Preferences dialog open"

# File > Import Data of the Data mode, the file typed into the file dialog.
screen_key "$window" ctrl+3
screen_key "$window" alt+f Down Down Down Down Return
chooser=$(screen_wait_window "Import Data" 20)
expect_on_screen "$chooser" "the file dialog"
xdotool windowfocus --sync "$chooser"
xdotool type --delay 10 "$HOME/work/data.csv"
xdotool key Return
import=$(screen_wait_window "Import Data [$HOME/work/data.csv]" 30)
expect_on_screen "$import" "the Import Data dialog"
screen_shot "$import" "import_dpi${dpi}"
# Its Cancel and Import buttons at the bottom right: dark labels on the
# dialog's grey, not the white paper of a code pane cut off by a dialog too
# small for its panes.
png="$ORVIK_SCREENS_DIR/import_dpi${dpi}.png"
read -r w h < <(identify -format '%w %h\n' "$png")
strip="$((w - 220)) $((h - 36)) 220 36"
screen_expect_region "$png" $strip "#000000" 45 0.01
share=$(screen_region_share "$png" $strip "#FFFFFF" 2)
awk -v s="$share" 'BEGIN { exit !(s < 0.3) }' ||
    screen_fail "the bottom right of the Import Data dialog at ${dpi} dpi is white paper ($share), not its buttons"
screen_key "$import" Escape

screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"

# The user's folders, never the program's: the working folder orvik26 made
# in the fresh home and kept in the settings, crash dumps and the help
# collection in the user's cache folder.
[[ -d "$HOME/orvik26" ]] || screen_fail "no working folder $HOME/orvik26 after the first start"
grep -q "\\\\CurrentWorkDir=$HOME/orvik26\$" "$XDG_CONFIG_HOME/Tavmor Systems, Inc./ORVIK.conf" ||
    screen_fail "the working folder in the settings: $(grep CurrentWorkDir "$XDG_CONFIG_HOME/Tavmor Systems, Inc./ORVIK.conf" || true)"
[[ -d "$HOME/.cache/orvik26/dumps" ]] || screen_fail "no crash-dump folder in the user's cache"
[[ -f "$HOME/.cache/orvik26/help/orvik.qhc" ]] || screen_fail "no help collection in the user's cache"
