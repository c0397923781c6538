#!/usr/bin/env bash
# The console keeps the end of its text in view when the mode changes to
# Debug, in the IDE as a person starts it, on a screen of ORVIK_SCREEN_DPI
# dots per inch: forty lines of output and then, on the prompt's line, a
# command with a string not yet run (the string in the strings' colour,
# #7f007f, the only one of that colour on the screen) are typed in the
# Command mode; in the Edit mode and then in the Debug mode, whose docks
# take height from the console, the console still shows that last line,
# coming from the Edit mode as from the Command mode.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"
source "$(dirname "$0")/fresh_start.sh"

dpi=${ORVIK_SCREEN_DPI:-96}
sleep 2
screen_key "$window" ctrl+1
sleep 1
xdotool type --delay 10 'print seqa(1, 1, 40);'
screen_key "$window" Return
sleep 1
# The last line: a command typed at the prompt and not yet run.
xdotool type --delay 10 's = "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz";'
sleep 1

# The share of the window's picture in the strings' colour.
string_share() {
    screen_region_share "$ORVIK_SCREENS_DIR/$1.png" 0 0 1200 750 "#7F007F" 8
}
# shot NAME KEY: the key pressed, then the window's picture; the string
# of the last line must show in it.
shot() {
    screen_key "$window" "$2"
    sleep 1.5
    screen_shot "$window" "$1"
    awk -v s="$(string_share "$1")" 'BEGIN { exit !(s >= 0.0001) }' ||
        screen_fail "$1: the console does not show its last line (share $(string_share "$1"))"
}

shot "debug_console_end_command_dpi$dpi" ctrl+1
shot "debug_console_end_edit_dpi$dpi" ctrl+2
shot "debug_console_end_debug_dpi$dpi" ctrl+4
shot "debug_console_end_edit_again_dpi$dpi" ctrl+2
shot "debug_console_end_from_command_1_dpi$dpi" ctrl+1
shot "debug_console_end_from_command_dpi$dpi" ctrl+4

screen_key "$window" ctrl+q
screen_wait_exit "$ide" 30
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS"
exit 0
