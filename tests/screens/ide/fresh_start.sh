# Sourced by the screen tests that start the IDE as a new user does: a
# home, settings, data, cache, runtime and temporary folder of the test's own, the working folder
# ~/orvik26, then orvik started there with the given arguments. $ide is its
# process and $window its main window, once the console shows its banner.
export HOME="$ORVIK_SCREEN_WORK/home" XDG_CONFIG_HOME="$ORVIK_SCREEN_WORK/home/.config"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export TMPDIR="$ORVIK_SCREEN_WORK/tmp"
# The runtime folder, private as its users check, where the IDE keeps its
# single-instance sockets, locks and table.
export XDG_RUNTIME_DIR="$ORVIK_SCREEN_WORK/runtime"
rm -rf "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR"
mkdir -p "$HOME/orvik26" "$TMPDIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$HOME/orvik26" || exit 1

screen_start orvik "$ORVIK_BIN_DIR/orvik" "$@"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1")
screen_wait_region "$window" 360 535 480 45 "#000000" 45 0.01
