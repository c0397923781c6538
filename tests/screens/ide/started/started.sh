# Sourced by the scripts of the started IDE (started/main.cpp): a fresh
# home with its own settings, data, cache and temporary folders, the working
# folder ~/orvik26 as the current one, and a window manager on the test's
# X server, as on a person's desktop.
command -v openbox >/dev/null || screen_fail "openbox is not installed (make deps)"
export HOME="${ORVIK_SCREEN_WORK:?}/home" XDG_CONFIG_HOME="$ORVIK_SCREEN_WORK/home/.config"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export TMPDIR="$ORVIK_SCREEN_WORK/tmp"
rm -rf "$HOME" "$TMPDIR"
mkdir -p "$HOME/orvik26" "$TMPDIR"
cd "$HOME/orvik26" || exit 1
screen_start openbox openbox --sm-disable
screen_poll 10 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    screen_fail "the window manager did not start"
