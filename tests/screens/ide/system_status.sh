#!/usr/bin/env bash
# The IDE ends with the status of a system statement, as the terminal
# program does: "orvik prog.oss" with "system 3;" shows its window, which
# then closes, and the process ends with 3; "orvik -b" too; a batch run
# without system still ends with 0.
source "$ORVIK_SCREEN_LIB"

export HOME="$ORVIK_SCREEN_WORK/home" XDG_CONFIG_HOME="$ORVIK_SCREEN_WORK/home/.config"
export TMPDIR="$ORVIK_SCREEN_WORK/tmp"
work="$ORVIK_SCREEN_WORK/work"
rm -rf "$HOME" "$TMPDIR" "$work"
mkdir -p "$HOME/orvik26" "$TMPDIR" "$work"
cd "$work" || exit 1

cat >three.oss <<'PROG'
print "ending";
system 3;
PROG
cat >plain.oss <<'PROG'
print "done";
PROG

screen_start orvik "$ORVIK_BIN_DIR/orvik" three.oss
ide=$SCREEN_PID
screen_wait_window "ORVIK 26.1" >/dev/null
screen_wait_exit "$ide" 30
[[ $SCREEN_STATUS == 3 ]] || screen_fail "orvik three.oss ended with status $SCREEN_STATUS"

screen_start batch "$ORVIK_BIN_DIR/orvik" -b three.oss
screen_wait_exit "$SCREEN_PID" 30
[[ $SCREEN_STATUS == 3 ]] || screen_fail "orvik -b three.oss ended with status $SCREEN_STATUS"

screen_start plain "$ORVIK_BIN_DIR/orvik" -b plain.oss
screen_wait_exit "$SCREEN_PID" 30
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik -b plain.oss ended with status $SCREEN_STATUS"
exit 0
