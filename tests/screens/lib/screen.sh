# Helpers of the screen tests, sourced by each test script (which runs on an
# X server of its own, see xvfb-test). They start programs, find their
# windows, send real key and mouse events (xdotool, through the XTEST
# extension), take a picture of a window into $ORVIK_SCREENS_DIR/NAME.png
# and check what a person sees there.
set -euo pipefail

SCREEN_PIDS=()
screen_cleanup() {
    local pid
    for pid in "${SCREEN_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap screen_cleanup EXIT

screen_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# screen_fresh_home: a new, empty home folder (with the IDE's user folder)
# and temporary folder under $ORVIK_SCREEN_WORK, as a new user has them.
screen_fresh_home() {
    export HOME="$ORVIK_SCREEN_WORK/home" XDG_CONFIG_HOME="$ORVIK_SCREEN_WORK/home/.config"
    export TMPDIR="$ORVIK_SCREEN_WORK/tmp"
    rm -rf "$HOME" "$TMPDIR"
    mkdir -p "$HOME/orvik26" "$TMPDIR"
}

# screen_start NAME PROGRAM ARGS...: starts a program in the background, its
# output in $ORVIK_SCREEN_WORK/NAME.log; its process id in SCREEN_PID.
screen_start() {
    local name=$1
    shift
    "$@" >"$ORVIK_SCREEN_WORK/$name.log" 2>&1 &
    SCREEN_PID=$!
    SCREEN_PIDS+=("$SCREEN_PID")
}

# Polls COMMAND every 50 ms until it succeeds, for at most SECONDS seconds.
screen_poll() {
    local seconds=$1
    shift
    local tries=$((seconds * 20))
    while ((tries-- > 0)); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

screen_find_window() {
    SCREEN_WINDOW=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [[ -n "$SCREEN_WINDOW" ]]
}

# screen_wait_window TITLE [SECONDS]: prints the id of the visible window
# whose title is exactly TITLE once it is mapped.
screen_wait_window() {
    local pattern
    pattern="^$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
    screen_poll "${2:-20}" screen_find_window "$pattern" ||
        screen_fail "no window titled \"$1\""
    echo "$SCREEN_WINDOW"
}

screen_title() { xdotool getwindowname "$1"; }

# screen_size WINDOW: "WIDTH HEIGHT" of the window.
screen_size() {
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$WIDTH $HEIGHT"
}

screen_expect_title() {
    local title
    title=$(screen_title "$1")
    [[ "$title" == "$2" ]] || screen_fail "title \"$title\", expected \"$2\""
}

screen_expect_size() {
    local size
    size=$(screen_size "$1")
    [[ "$size" == "$2 $3" ]] || screen_fail "window size $size, expected $2 $3"
}

# screen_key WINDOW KEYS...: gives the window the keyboard focus and types
# the keys ("ctrl+q", "Escape", ...) as real key presses.
screen_key() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window"
    xdotool key --delay 20 "$@"
}

# screen_click WINDOW X Y [BUTTON]: a real mouse click at (X, Y) of the window.
screen_click() {
    xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"
}

# screen_shot WINDOW NAME: the window's picture as $ORVIK_SCREENS_DIR/NAME.png,
# taken once two pictures in a row agree (the window has finished drawing).
screen_shot() {
    local window=$1 out="$ORVIK_SCREENS_DIR/$2.png" prev="$ORVIK_SCREEN_WORK/$2.prev.png"
    local tries=100
    import -window "$window" "$prev"
    while ((tries-- > 0)); do
        sleep 0.05
        import -window "$window" "$out"
        [[ $(compare -metric AE "$prev" "$out" null: 2>&1 || true) == 0 ]] && return 0
        mv "$out" "$prev"
    done
    screen_fail "the window of $2 does not stop changing"
}

# screen_pixel PNG X Y: the colour at (X, Y) as #RRGGBB.
screen_pixel() {
    convert "$1" -crop "1x1+$2+$3" -depth 8 -alpha off txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -1
}

# screen_expect_pixel PNG X Y #RRGGBB [TOLERANCE]: each channel within
# TOLERANCE (default 0) of the colour.
screen_expect_pixel() {
    local got want=$4 tol=${5:-0} i a b
    got=$(screen_pixel "$1" "$2" "$3")
    for i in 1 3 5; do
        a=$((16#${got:i:2}))
        b=$((16#${want:i:2}))
        ((a - b <= tol && b - a <= tol)) ||
            screen_fail "$(basename "$1") at ($2, $3) is $got, expected $want (±$tol)"
    done
}

# screen_expect_region PNG X Y W H #RRGGBB [FUZZ%] [FRACTION]: at least
# FRACTION (default 1) of the rectangle's pixels lie within FUZZ% (default 2)
# of the colour.
screen_region_share() {
    local png=$1 x=$2 y=$3 w=$4 h=$5 colour=$6 fuzz=${7:-2}
    # The matching pixels are first painted a marker colour of their own, so
    # that the count holds for a black or white target as for any other.
    local marker="#FE01FD"
    [[ "${colour^^}" == "$marker" ]] && marker="#01FE02"
    convert "$png" -crop "${w}x${h}+${x}+${y}" +repage -alpha off -fuzz "${fuzz}%" \
        -fill "$marker" -opaque "$colour" -fuzz 0 -fill black +opaque "$marker" \
        -fill white -opaque "$marker" -format '%[fx:mean]' info:
}
screen_expect_region() {
    local share
    share=$(screen_region_share "$@")
    awk -v s="$share" -v f="${8:-1}" 'BEGIN { exit !(s + 1e-9 >= f) }' ||
        screen_fail "$(basename "$1"): only $share of ${4}x${5}+${2}+${3} is $6"
}

# screen_wait_region WINDOW X Y W H #RRGGBB [FUZZ%] [FRACTION]: waits (20 s
# at most) until the window shows the region that screen_expect_region would
# pass. A window is mapped before its first paint, and a key reaches the
# picture some time after xdotool sent it; a program busy meanwhile (its
# start-up, a loaded machine) leaves the old picture steady, which
# screen_shot alone would take. The check on the shot follows.
screen_region_shown() {
    local window=$1 share
    shift
    import -window "$window" "$ORVIK_SCREEN_WORK/.region.png" 2>/dev/null || return 1
    share=$(screen_region_share "$ORVIK_SCREEN_WORK/.region.png" "$@")
    awk -v s="$share" -v f="${7:-1}" 'BEGIN { exit !(s + 1e-9 >= f) }'
}
screen_wait_region() {
    screen_poll 20 screen_region_shown "$@" || true
}

# screen_expect_like PNG REFERENCE [FUZZ%] [MAX_PIXELS]: at most MAX_PIXELS
# (default 0) pixels differ by more than FUZZ% (default 5) from the reference.
screen_expect_like() {
    local count
    count=$(compare -metric AE -fuzz "${3:-5}%" "$1" "$2" null: 2>&1 || true)
    [[ "$count" =~ ^[0-9.e+]+$ ]] || screen_fail "compare $1 $2: $count"
    awk -v c="$count" -v m="${4:-0}" 'BEGIN { exit !(c <= m) }' ||
        screen_fail "$(basename "$1"): $count pixels differ from $(basename "$2")"
}

# screen_wait_exit PID [SECONDS]: waits for the program to end; its exit
# status in SCREEN_STATUS.
screen_ended() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    [[ "$(awk '{ print $3 }' <<<"${stat##*)}")" == Z ]]
}
screen_wait_exit() {
    local pid=$1
    screen_poll "${2:-20}" screen_ended "$pid" || screen_fail "process $pid did not end"
    SCREEN_STATUS=0
    wait "$pid" || SCREEN_STATUS=$?
}
