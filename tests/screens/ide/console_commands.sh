#!/usr/bin/env bash
# Commands typed into the console of the IDE started as a person starts it,
# with a scratch home: "edit prog.oss" opens the file in the editor and runs
# nothing; a failing command says so in the status bar and shows its error
# in the Error Output, whole and as wide as the page (not squeezed beside the
# Command Window), and the next one that succeeds says "Program Finished."
# again.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

export HOME="$ORVIK_SCREEN_WORK/home" XDG_CONFIG_HOME="$ORVIK_SCREEN_WORK/home/.config"
export TMPDIR="$ORVIK_SCREEN_WORK/tmp"
rm -rf "$HOME" "$TMPDIR"
# The IDE works in orvik26 of the home folder.
mkdir -p "$HOME/orvik26" "$TMPDIR"
cat >"$HOME/orvik26/prog.oss" <<'PROG'
f = "marker.txt";
output file = ^f reset;
print "prog ran";
output off;
PROG

screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1")
# The console's banner, in the editor page's Command Window dock.
screen_wait_region "$window" 360 535 480 45 "#000000" 45 0.01
type_command() {
    screen_click "$window" 800 690
    xdotool type --delay 20 "$1"
    screen_key "$window" Return
}

# edit: the file opens in a tab of the editor, its line numbers in the
# margin right of the marks' columns; the program does not run.
type_command "edit prog.oss"
screen_wait_region "$window" 376 85 25 85 "#000000" 45 0.02
screen_shot "$window" console_edit
screen_expect_region "$ORVIK_SCREENS_DIR/console_edit.png" 376 85 25 85 "#000000" 45 0.02
[[ -e "$HOME/orvik26/marker.txt" ]] && screen_fail "edit ran the program"

# A command that fails: the status bar says so in a line that reaches well
# past where "Program Finished." ends. The next command that succeeds
# says "Program Finished." again.
# The bar is dark grey, its text the panel's light text colour.
status_long() { screen_region_shown "$window" 215 730 120 14 "#ffffff" 10 0.05; }
type_command "x = nosuchname + 1;"
screen_poll 10 status_long || screen_fail "the status bar tells nothing of the error"

# The error entry as the Error Output shows it: its red icon whole, in the
# grey icon cell of a box framed in light grey (#cccccc) that spans the
# view. "L T W H" of the box, found from the icon: the frame's left and
# right edges on the icon's row, its top and bottom edges on a column of the
# text cell; nothing when the icon is not wholly in sight.
entry_box() {
    local geometry w h x y cx cy
    geometry=$(convert "$1" -alpha off -fuzz 10% -fill "#FE01FD" -opaque "#C8322D" \
        -fill black +opaque "#FE01FD" -format "%@" info:)
    [[ $geometry =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    ((w >= 12 && w <= 20 && h >= 12 && h <= 20)) || return 1
    cx=$((x + w / 2)) cy=$((y + h / 2))
    frame() { convert "$1" -crop "$2" -depth 8 txt:- | awk -F'[ ,:]+' -v c="$3" '/#CCCCCC/ { print $c }'; }
    local row col
    row=$(frame "$1" "$(identify -format %w "$1")x1+0+$cy" 1 | awk -v cx="$cx" '
        $1 < cx { l = $1 } $1 > cx && !r { r = $1 } $1 > cx { last = $1 }
        END { if (l != "" && last != "") print l, last }')
    col=$(frame "$1" "1x$(identify -format %h "$1")+$((cx + 60))+0" 2 | awk -v cy="$cy" '
        $1 < cy { t = $1 } $1 > cy && b == "" { b = $1 }
        END { if (t != "" && b != "") print t, b }')
    [[ -n $row && -n $col ]] || return 1
    read -r l r <<<"$row"
    read -r t b <<<"$col"
    echo "$l $t $((r - l)) $((b - t))"
}
entry_shown() {
    import -window "$window" "$ORVIK_SCREEN_WORK/.entry.png" 2>/dev/null &&
        entry_box "$ORVIK_SCREEN_WORK/.entry.png" >/dev/null
}
screen_poll 10 entry_shown || true
screen_shot "$window" console_error
box=$(entry_box "$ORVIK_SCREENS_DIR/console_error.png") ||
    screen_fail "console_error.png: the Error Output shows no whole error entry"
read -r box_x box_y box_w box_h <<<"$box"
# The page is about 860 pixels wide right of the Project Folders; the entry
# gets nearly all of it, and its text line fits its height.
((box_w >= 700)) || screen_fail "console_error.png: the error entry is only $box_w pixels wide"
((box_h >= 30)) || screen_fail "console_error.png: the error entry is only $box_h pixels high"
# Its text is there: dark letters in the text cell right of the icon cell.
screen_expect_region "$ORVIK_SCREENS_DIR/console_error.png" $((box_x + 50)) $((box_y + 8)) 250 \
    $((box_h - 16)) "#000000" 45 0.05
type_command "print 1;"
status_short() { ! status_long; }
screen_poll 10 status_short ||
    screen_fail "the status bar still tells of the error after a command that succeeded"
screen_shot "$window" console_error_cleared
screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
exit 0
