#!/usr/bin/env bash
# Each page undocked by a real click on its dock button, in the IDE as a
# person starts it: its own window carries the page's menu bar (File ...
# Help in light grey above the dark tool bars), as the IDE window does, at
# ORVIK_SCREEN_DPI dots per inch; the editor page first, then the page of
# every mode in turn (each docked again by its own button); Ctrl+Q in the
# editor's window ends the IDE.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

dpi=${ORVIK_SCREEN_DPI:-96}
screen_fresh_home
cd "$HOME/orvik26"

# The height of the menu bar: the rows from the top of the picture at x (right
# of the menu titles) down to the first dark row of the tool bar; 0 when the
# picture starts with the tool bar.
menu_bar_height() {
    convert "$1" -crop "1x80+$2+0" -colorspace gray -depth 8 txt:- |
        awk -F'[ ,:()]+' 'NR > 1 && $4 < 128 { print $2; found = 1; exit } END { if (!found) print 80 }'
}

# expect_menu_bar WINDOW NAME WHAT: the picture NAME of an undocked page's
# window shows a menu bar of 16 to 36 rows with dark titles at its left (WHAT
# names the window when it does not); the picture's size is left in
# shot_width and shot_height.
expect_menu_bar() {
    local png="$ORVIK_SCREENS_DIR/$2.png" menu
    screen_shot "$1" "$2"
    read -r shot_width shot_height < <(identify -format '%w %h\n' "$png")
    menu=$(menu_bar_height "$png" $((shot_width - 60)))
    ((menu >= 16 && menu <= 36)) || screen_fail "$3 has a menu bar of ${menu} pixels at ${dpi} dpi"
    screen_expect_region "$png" 0 0 300 "$menu" "#000000" 45 0.01
}

screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1" 60)
screen_wait_region "$window" 0 0 300 18 "#000000" 60 0.01
sleep 2
# The page's dock button: the first of the two icons at the right end of
# its status bar.
read -r width height < <(screen_size "$window")
screen_click "$window" $((width - 70)) $((height - 13))
editor=$(screen_wait_window "Source Editor" 20)
sleep 1
expect_menu_bar "$editor" "undocked_menu_bar_dpi${dpi}" "the undocked editor's window"

# Every mode's page in turn (the Debug mode shows the editor page in its
# debug presentation), docked again by the dock button of its own window.
screen_click "$editor" $((shot_width - 70)) $((shot_height - 13))
screen_poll 20 bash -c "! xdotool search --onlyvisible --name '^Source Editor\$' >/dev/null" ||
    screen_fail "the editor's window stays after its dock button"
other_window() { xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vx "$window" | head -1; }
for mode in 1 2 3 4 5 6; do
    screen_key "$window" "ctrl+$mode"
    sleep 1
    screen_click "$window" $((width - 70)) $((height - 13))
    screen_poll 20 test -n "$(other_window)" || screen_fail "mode $mode: no window of its own"
    page=$(other_window)
    sleep 1
    expect_menu_bar "$page" "undocked_menu_bar_mode${mode}_dpi${dpi}" "mode $mode: its window"
    screen_click "$page" $((shot_width - 70)) $((shot_height - 13))
    screen_poll 20 test -z "$(other_window)" || screen_fail "mode $mode: its window stays after its dock button"
done

screen_key "$window" ctrl+2
sleep 1
screen_click "$window" $((width - 70)) $((height - 13))
editor=$(screen_wait_window "Source Editor" 20)
screen_key "$editor" ctrl+q
screen_wait_exit "$ide" 30
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
exit 0
