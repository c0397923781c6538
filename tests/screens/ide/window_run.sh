#!/usr/bin/env bash
# The IDE running programs named on its command line, with a scratch home,
# settings folder and working folder: "orvik prog.oss" runs the program
# (its marker file appears, its output shows in the console), the File menu
# opens with a real click, and after Ctrl+Q the settings hold the program in
# the run list; "orvik -b prog.oss" ends by itself; "-bl run.log" starts the
# system log there; "-bL" deletes an old log first; "-b --edit" stays open.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

export HOME="$ORVIK_SCREEN_WORK/home" XDG_CONFIG_HOME="$ORVIK_SCREEN_WORK/home/.config"
export TMPDIR="$ORVIK_SCREEN_WORK/tmp"
work="$ORVIK_SCREEN_WORK/work"
rm -rf "$HOME" "$TMPDIR" "$work"
# The IDE works in orvik26 of the home folder.
mkdir -p "$HOME/orvik26" "$TMPDIR" "$work"
cd "$work" || exit 1
settings="$XDG_CONFIG_HOME/Tavmor Systems, Inc./ORVIK.conf"

cat >prog.oss <<PROG
f = "$work/marker.txt";
output file = ^f reset;
print "marker written";
output off;
PROG

screen_start orvik "$ORVIK_BIN_DIR/orvik" prog.oss
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1")
screen_poll 20 test -s marker.txt || screen_fail "prog.oss wrote no marker file"
grep -q "marker written" marker.txt || screen_fail "the marker file holds: $(cat marker.txt)"
screen_wait_region "$window" 470 565 680 80 "#000000" 45 0.005
screen_shot "$window" window_run_console
# The program's output: dark text in the console, which sits in the
# Command Window dock of the editor page (the mode a first start shows).
screen_expect_region "$ORVIK_SCREENS_DIR/window_run_console.png" 470 565 680 80 "#000000" 45 0.005

# The File menu, opened with a click on its title, shows its entries in a
# light pop-up below the bar.
screen_click "$window" 40 20
screen_wait_region root 10 50 150 200 "#000000" 40 0.01
screen_shot root window_file_menu
screen_expect_region "$ORVIK_SCREENS_DIR/window_file_menu.png" 10 50 150 200 "#000000" 40 0.01
screen_key "$window" Escape
# Back in the console (a menu bar that keeps the focus would share the
# Quit keys with the page's own shortcut).
screen_click "$window" 800 610
screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
grep -q "RunFileList=$work/prog.oss" "$settings" ||
    screen_fail "the run list in the settings: $(grep RunFileList "$settings")"
grep -q "NavId=Edit" "$settings" || screen_fail "the mode in the settings: $(grep NavId "$settings")"

# Batch mode: the IDE ends by itself once the program has run; -l appends
# the engine's system log to the given file.
rm -f marker.txt
screen_start batch "$ORVIK_BIN_DIR/orvik" -bl run.log prog.oss
screen_wait_exit "$SCREEN_PID" 30
[[ -s marker.txt ]] || screen_fail "the batch run wrote no marker file"
[[ -s run.log ]] || screen_fail "no system log in run.log"
head -1 run.log | grep -Eq '^[0-9-]+ [0-9:]+ Starting system logging' ||
    screen_fail "run.log begins: $(head -1 run.log)"

# -L deletes the old log first: the old line is gone.
echo "old line" >run.log
screen_start batch2 "$ORVIK_BIN_DIR/orvik" -bL run.log prog.oss
screen_wait_exit "$SCREEN_PID" 30
grep -q "old line" run.log && screen_fail "-L kept the old log"
head -1 run.log | grep -q 'Starting system logging' || screen_fail "run.log begins: $(head -1 run.log)"

# With --edit the batch flag is dropped: the IDE stays open.
screen_start edit "$ORVIK_BIN_DIR/orvik" -b --edit prog.oss
edit=$SCREEN_PID
editwin=$(screen_wait_window "ORVIK 26.1")
screen_shot "$editwin" window_batch_edit
screen_ended "$edit" && screen_fail "orvik -b --edit ended by itself"
screen_key "$editwin" ctrl+q
screen_wait_exit "$edit" 20
exit 0
