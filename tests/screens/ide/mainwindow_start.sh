#!/usr/bin/env bash
# The IDE as a person starts it, with a scratch home: the window "ORVIK 26.1"
# at three quarters of the 1600x1000 screen, the mode selector's dark band
# at its left edge, the tool bars, the Edit mode in front (no mode stored)
# with the console's banner in its Command Window dock; the Command mode
# chosen by a click and by Ctrl+1; a second orvik opens a
# second full window; Ctrl+Q ends each normally.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

export HOME="$ORVIK_SCREEN_WORK/home" XDG_CONFIG_HOME="$ORVIK_SCREEN_WORK/home/.config"
export TMPDIR="$ORVIK_SCREEN_WORK/tmp" XDG_RUNTIME_DIR="$ORVIK_SCREEN_WORK/runtime"
rm -rf "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR"
mkdir -p "$HOME" "$TMPDIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"

screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1")
screen_expect_title "$window" "ORVIK 26.1"
screen_expect_size "$window" 1200 750
screen_wait_region "$window" 40 700 10 10 "#404244" 3 0.95
screen_wait_region "$window" 360 535 480 45 "#000000" 45 0.01
screen_shot "$window" mainwindow_start
png="$ORVIK_SCREENS_DIR/mainwindow_start.png"

# The mode selector: a band down the left edge, below its six mode tabs
# (Command, Edit, Data, Debug, Graphics, Help), shaded around the theme's
# panel colour (#404244) at its middle and darker at the window's edge; the
# Help tab's icon is a white disc.
screen_expect_region "$png" 40 700 10 10 "#404244" 3 0.95
screen_expect_region "$png" 2 700 4 10 "#292B2C" 3 0.95
screen_expect_region "$png" 28 396 22 20 "#FFFFFF" 2 0.3
# The menu bar on top: its titles in dark text on the light bar.
screen_expect_region "$png" 0 0 330 20 "#000000" 40 0.01
# The console's first lines, in the editor page's Command Window dock,
# carry the banner: dark text on its white paper.
screen_expect_region "$png" 360 535 480 45 "#FFFFFF" 2 0.5
screen_expect_region "$png" 360 535 480 45 "#000000" 45 0.01

# The Command mode's tab, clicked, and Ctrl+1 bring the Command mode: the
# console's page comes to the front.
screen_click "$window" 38 108
screen_key "$window" ctrl+1
screen_wait_region "$window" 360 72 500 50 "#000000" 45 0.01
screen_shot "$window" mainwindow_command_mode
screen_expect_region "$ORVIK_SCREENS_DIR/mainwindow_command_mode.png" 360 72 500 50 "#000000" 45 0.01

# The tool bar follows the mode it belongs to at every switch: the Edit
# mode's open-folder icon (yellow) at its left, the Debug mode's stepping
# icons (none yellow) in its place; Ctrl+4 is Debug, Ctrl+2 Edit.
folder_shown() {
    import -window "$1" "$ORVIK_SCREEN_WORK/toolbar.png"
    awk -v s="$(screen_region_share "$ORVIK_SCREEN_WORK/toolbar.png" 38 30 14 12 "#DCAA3C" 3)" \
        'BEGIN { exit !(s >= 0.3) }'
}
# wait_toolbar WINDOW 1|0: waits (10 s at most) until the folder icon is
# shown (1) or gone (0).
wait_toolbar() {
    local tries=200 shown
    while ((tries-- > 0)); do
        shown=0
        folder_shown "$1" && shown=1
        ((shown == $2)) && return 0
        sleep 0.05
    done
    return 1
}
for round in 1 2; do
    screen_key "$window" ctrl+4
    wait_toolbar "$window" 0 || screen_fail "switch $round to the Debug mode kept the Edit mode's tool bar"
    screen_key "$window" ctrl+2
    wait_toolbar "$window" 1 || screen_fail "switch $round to the Edit mode kept the Debug mode's tool bar"
done

# A second IDE starts in full beside the first.
screen_start orvik2 "$ORVIK_BIN_DIR/orvik"
second=$SCREEN_PID
screen_poll 30 bash -c '[[ $(xdotool search --onlyvisible --name "^ORVIK 26\.1$" | wc -l) == 2 ]]' ||
    screen_fail "the second orvik shows no window of its own"
other=$(xdotool search --onlyvisible --name "^ORVIK 26\.1$" | grep -v "^$window\$" | head -1)
screen_expect_size "$other" 1200 750

screen_key "$other" ctrl+q
screen_wait_exit "$second" 20
[[ $SCREEN_STATUS == 0 ]] || screen_fail "the second orvik ended with status $SCREEN_STATUS"
screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
