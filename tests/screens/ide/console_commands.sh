#!/usr/bin/env bash
# Commands typed into the console of the IDE started as a person starts it,
# with a scratch home: "edit prog.oss" opens the file in the editor and runs
# nothing; a failing command says so in the status bar, and the next one
# that succeeds says "Program Finished." again.
source "$ORVIK_SCREEN_LIB"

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
# margin; the program does not run.
type_command "edit prog.oss"
screen_wait_region "$window" 350 85 25 85 "#000000" 45 0.02
screen_shot "$window" console_edit
screen_expect_region "$ORVIK_SCREENS_DIR/console_edit.png" 350 85 25 85 "#000000" 45 0.02
[[ -e "$HOME/orvik26/marker.txt" ]] && screen_fail "edit ran the program"

# A command that fails: the status bar says so in a line that reaches well
# past where "Program Finished." ends. The next command that succeeds
# says "Program Finished." again.
# The bar is dark grey, its text black.
status_long() { screen_region_shown "$window" 215 730 120 14 "#000000" 10 0.05; }
type_command "x = nosuchname + 1;"
screen_poll 10 status_long || screen_fail "the status bar tells nothing of the error"
screen_shot "$window" console_error
type_command "print 1;"
status_short() { ! status_long; }
screen_poll 10 status_short ||
    screen_fail "the status bar still tells of the error after a command that succeeded"
screen_shot "$window" console_error_cleared
screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
exit 0
