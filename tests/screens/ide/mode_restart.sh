#!/usr/bin/env bash
# The mode the IDE was left in comes back at the next start: with a fresh
# home, Ctrl+3 brings the Data mode, Ctrl+Q ends the IDE, and the settings
# hold the mode; started again, the IDE stays in the Data mode once its
# start has settled (past the command-line handling, the start-up file and
# the first idle turns), so that the next Ctrl+Q stores the Data mode again.
# The same for the Graphics mode (Ctrl+5), then back to Edit (Ctrl+2).
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

screen_fresh_home
cd "$HOME/orvik26" || exit 1
settings="$XDG_CONFIG_HOME/Tavmor Systems, Inc./ORVIK.conf"

# run_ide NAME KEY: starts the IDE, waits until its console shows the
# banner and the start has settled, presses KEY (none when empty), waits a
# moment and quits with Ctrl+Q.
run_ide() {
    screen_start "$1" "$ORVIK_BIN_DIR/orvik"
    local ide=$SCREEN_PID window
    window=$(screen_wait_window "ORVIK 26.1" 60)
    screen_wait_region "$window" 0 0 300 18 "#000000" 60 0.01
    # The command-line handling runs half a second after the window
    # appears and the engine's start-up commands after it: give them time.
    sleep 3
    if [[ -n $2 ]]; then
        screen_key "$window" "$2"
        sleep 1
    fi
    screen_shot "$window" "$1"
    screen_key "$window" ctrl+q
    screen_wait_exit "$ide" 30
    [[ $SCREEN_STATUS == 0 ]] || screen_fail "$1: orvik ended with status $SCREEN_STATUS"
}

stored_mode() { sed -n 's/^x64\\Main\\NavId=//p' "$settings"; }

run_ide mode_restart_first ctrl+3
[[ "$(stored_mode)" == Data ]] || screen_fail "after Ctrl+3 the settings hold NavId=$(stored_mode)"
run_ide mode_restart_data ""
[[ "$(stored_mode)" == Data ]] || screen_fail "restarted in Data, the IDE left in $(stored_mode)"

run_ide mode_restart_to_graphics ctrl+5
[[ "$(stored_mode)" == Graphics ]] || screen_fail "after Ctrl+5 the settings hold NavId=$(stored_mode)"
run_ide mode_restart_graphics ""
[[ "$(stored_mode)" == Graphics ]] ||
    screen_fail "restarted in Graphics, the IDE left in $(stored_mode)"

run_ide mode_restart_to_edit ctrl+2
run_ide mode_restart_edit ""
[[ "$(stored_mode)" == Edit ]] || screen_fail "restarted in Edit, the IDE left in $(stored_mode)"
exit 0
