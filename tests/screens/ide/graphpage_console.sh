# Sourced by the Graphics page tests that start the IDE as a person starts
# it, with a scratch home: graph_start starts orvik and waits for the
# console's banner; graph_command types a line into the console of the page
# in front and runs it.
: "${ORVIK_SCREEN_LIB:?}" "${ORVIK_SCREEN_WORK:?}" "${ORVIK_BIN_DIR:?}"
source "$ORVIK_SCREEN_LIB"

export HOME="$ORVIK_SCREEN_WORK/home" XDG_CONFIG_HOME="$ORVIK_SCREEN_WORK/home/.config"
export TMPDIR="$ORVIK_SCREEN_WORK/tmp"
rm -rf "$HOME" "$TMPDIR"
# The IDE works in orvik26 of the home folder.
mkdir -p "$HOME/orvik26" "$TMPDIR"

graph_start() {
    screen_start orvik "$ORVIK_BIN_DIR/orvik"
    GRAPH_IDE=$SCREEN_PID
    GRAPH_WINDOW=$(screen_wait_window "ORVIK 26.1")
    # The console's banner, in the editor page's Command Window dock.
    screen_wait_region "$GRAPH_WINDOW" 360 535 480 45 "#000000" 45 0.01
    GRAPH_CONSOLE_Y=690
}

# graph_command TEXT: a click into the console, the text typed, Return.
graph_command() {
    screen_click "$GRAPH_WINDOW" 800 "$GRAPH_CONSOLE_Y"
    xdotool type --delay 20 "$1"
    screen_key "$GRAPH_WINDOW" Return
}

# Back in the console first: a row editor or a message of the page would
# take the Quit keys.
graph_quit() {
    screen_key "$GRAPH_WINDOW" Escape
    screen_click "$GRAPH_WINDOW" 800 "$GRAPH_CONSOLE_Y"
    screen_key "$GRAPH_WINDOW" ctrl+q
    screen_wait_exit "$GRAPH_IDE" 20
}

# graph_first_dark PNG X Y0 Y1: the first row from Y0 to Y1 in column X
# darker than light grey (an axis line crossing the column), or nothing.
# The whole column is read: a reader that stopped early would end convert
# with SIGPIPE, a failure under pipefail.
graph_first_dark() {
    convert "$1" -crop "1x$(($4 - $3 + 1))+$2+$3" +repage -colorspace gray -depth 8 txt:- |
        awk -F'[ ,:()]+' -v y0="$3" 'NR > 1 && $3 < 160 && y == "" { y = $2 + y0 } END { print y }'
}
