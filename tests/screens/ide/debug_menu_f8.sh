#!/usr/bin/env bash
# F8 steps the debugged program after the Debug menu was opened and closed
# with Escape, in the IDE started as a person starts it: "debug prog.oss"
# typed into the console pauses at the first statement, Alt+D opens the
# Debug menu, Escape closes it, and each F8 runs one statement (the first two
# move the current line on, the third writes the marker file), with no
# "Ambiguous shortcut overload" in the log.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

screen_fresh_home
cat >"$HOME/orvik26/prog.oss" <<'PROG'
f = "marker.txt";
output file = ^f reset;
print "stepped";
output off;
PROG
marker="$HOME/orvik26/marker.txt"

# The first row of the window's picture whose pixel at x = 600 is the
# debugger's yellow current line; nothing when none is.
yellow_row() {
    import -window "$window" "$ORVIK_SCREEN_WORK/.rows.png" 2>/dev/null || return 1
    convert "$ORVIK_SCREEN_WORK/.rows.png" -crop 1x1000+600+0 -depth 8 -alpha off txt:- |
        awk -F'[ ,:()]+' '!row && NR > 1 && $3 > 230 && $4 > 230 && $5 < 120 { row = $2 }
                          END { if (row) print row }'
}
line_moved_past() { local row; row=$(yellow_row) && [[ -n $row ]] && ((row > $1)); }

screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
log="$ORVIK_SCREEN_WORK/orvik.log"
window=$(screen_wait_window "ORVIK 26.1")
screen_wait_region "$window" 360 535 480 45 "#000000" 45 0.01
screen_click "$window" 800 690
xdotool type --delay 20 "debug prog.oss"
screen_key "$window" Return
screen_poll 30 line_moved_past 0 || screen_fail "debug prog.oss shows no current line"
# The Debug mode's call stack with its one selected frame.
screen_wait_region "$window" 700 96 400 8 "#308CC6" 10 0.9
first=$(yellow_row)

# The Debug menu, opened with Alt+D and closed with Escape: the menu bar
# keeps the focus, where Step In's own key and the page's meet.
screen_key "$window" alt+d
screen_wait_region root 80 40 300 300 "#000000" 40 0.01
screen_shot root debug_menu_open
screen_key "$window" Escape
screen_key "$window" F8
screen_poll 10 line_moved_past "$first" || {
    screen_shot "$window" debug_menu_f8
    screen_fail "F8 after the Debug menu did not step: $(grep Ambiguous "$log" | head -1)"
}
screen_shot "$window" debug_menu_f8
second=$(yellow_row)
screen_key "$window" F8
screen_poll 10 line_moved_past "$second" || screen_fail "the second F8 did not step"
screen_key "$window" F8
screen_poll 10 test -e "$marker" || screen_fail "three F8 did not run the statement that writes the marker"
grep -q "Ambiguous shortcut overload" "$log" && screen_fail "$(grep Ambiguous "$log" | head -1)"

screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
exit 0
