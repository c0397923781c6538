#!/usr/bin/env bash
# Profiling from the editor as a person does it, with the IDE started from
# its own folder and nothing in the environment pointing at its home:
# "orvik --edit prog.oss", then Shift+F5 (Profile Main File). The collector
# runs, and the Profiler dock comes up with the run's summary and its Hot
# Spots in front: the rows with their blue time bars, not the Output page
# of a failed run.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

unset ORVIKHOME26
# A home of a fixed path length, so that the working folder's box, and with
# it the window's layout, is the same on every run.
HOME=$(mktemp -d /tmp/orvprof.XXXXXX)
export HOME XDG_CONFIG_HOME="$HOME/.config" TMPDIR="$HOME/tmp"
trap 'screen_cleanup; rm -rf "$HOME"' EXIT
mkdir -p "$HOME/orvik26" "$TMPDIR"
cd "$HOME/orvik26" || exit 1
cat >prog.oss <<'PROG'
proc (1) = inner(x);
    retp(x + 1);
endp;
s = 0;
for i(1, 20000, 1);
    s = inner(s);
endfor;
print s;
PROG

screen_start orvik "$ORVIK_BIN_DIR/orvik" --edit prog.oss
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1")
# The file's text in the editor, dark on white: the white page first, since
# a window not yet painted (a loaded machine) is dark all over.
screen_wait_region "$window" 384 86 200 150 "#FFFFFF" 1 0.6
screen_wait_region "$window" 384 86 200 150 "#000000" 45 0.01
screen_shot "$window" profiler_run_open
screen_key "$window" shift+F5
# The Hot Spots table's time bars, blue, in its last column once the
# profile is shown: the longest in the first row.
screen_wait_region "$window" 1060 552 110 18 "#6499C6" 12 0.6
screen_shot "$window" profiler_run
png="$ORVIK_SCREENS_DIR/profiler_run.png"
screen_expect_region "$png" 1060 552 110 18 "#6499C6" 12 0.6
# The summary line above the tabs, in dark letters.
screen_expect_region "$png" 698 437 420 18 "#000000" 45 0.05
# The rows: the first on white, the second shaded, both with the file name
# in dark letters.
screen_expect_region "$png" 720 581 30 22 "#F7F7F7" 1 0.6
screen_expect_region "$png" 698 553 55 18 "#000000" 45 0.05
screen_expect_region "$png" 698 584 55 18 "#000000" 45 0.05

screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
