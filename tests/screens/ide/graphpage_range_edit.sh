#!/usr/bin/env bash
# The range rows of the Graph Settings dock for a time series, in the IDE
# started through its own start: plotted from the console, opened from the
# View menu, the X axis' Range Min and Range Max show dates as the axis
# labels them (quarters here), not raw numbers; a Range Min typed as a
# quarter moves the axis' start at once and keeps its end where it was; a
# Range Max typed then moves the end and keeps the new start; text that is
# no date is refused with the old bound kept.
source "$(dirname "$0")/graphpage_console.sh"

graph_start
# Eight quarters from 2001-Q1: 1, 2, ... 8.
graph_command "plotTS(2001, 4, seqa(1, 1, 8));"
curve="#FC8D62"
screen_wait_region "$GRAPH_WINDOW" 900 150 260 250 "$curve" 10 0.002
# The Graph Settings dock, from the View menu; the Graph Elements tab; the
# graph chosen with a click; the Legend rows folded, so that the X axis'
# rows are in sight.
screen_click "$GRAPH_WINDOW" 148 12
screen_wait_region root 130 70 230 30 "#000000" 45 0.02
screen_click root 205 85
screen_wait_region "$GRAPH_WINDOW" 80 50 250 20 "#000000" 45 0.02
screen_click "$GRAPH_WINDOW" 143 708
screen_click "$GRAPH_WINDOW" 800 300
screen_click "$GRAPH_WINDOW" 90 152
# The rows of X-Axis Bottom: Range Min at y 392, Range Max at y 416.
row_text() { screen_region_shown "$GRAPH_WINDOW" 250 "$1" 70 14 "#000000" 45 0.05; }
screen_poll 10 row_text 392 || true
screen_shot "$GRAPH_WINDOW" graphpage_range_dates
png="$ORVIK_SCREENS_DIR/graphpage_range_dates.png"
# "Range Min" and "Range Max" labels, their values dark text beside them.
screen_expect_region "$png" 120 385 90 14 "#000000" 45 0.05
screen_expect_region "$png" 250 385 70 14 "#000000" 45 0.05
screen_expect_region "$png" 250 409 70 14 "#000000" 45 0.05
# The values as dates, "2001-Q1" and "2002-Q4": each has the hyphen of a
# date, ink in a few columns only between the tops and the feet of the
# letters. The milliseconds since 1970 that the rows showed before
# ("978307…") have none: digits reach from top to foot, the dots of the
# ellipsis lie at the foot.
has_hyphen() {
    convert "$1" -crop "70x14+252+$2" +repage -colorspace gray -depth 8 txt:- |
        awk -F'[ ,:()]+' 'NR > 1 && $3 < 128 {
                x = $1; y = $2
                if (!(x in lo) || y < lo[x]) lo[x] = y
                if (!(x in hi) || y > hi[x]) hi[x] = y
                if (top == "" || y < top) top = y
                if (foot == "" || y > foot) foot = y
            }
            END {
                for (x in lo) if (lo[x] > top + 2 && hi[x] < foot - 2) n++
                exit !(n >= 2)
            }'
}
has_hyphen "$png" 385 || screen_fail "$(basename "$png"): Range Min shows no date"
has_hyphen "$png" 409 || screen_fail "$(basename "$png"): Range Max shows no date"

# edit ROW_Y TEXT: a double click on the row's value, its text replaced.
edit() {
    screen_click "$GRAPH_WINDOW" 285 "$1"
    xdotool click --repeat 2 --delay 80 1
    sleep 0.3
    screen_key "$GRAPH_WINDOW" ctrl+a
    xdotool type --delay 20 "$2"
    screen_key "$GRAPH_WINDOW" Return
}
# The curve's height where the plot area begins (just right of the Y axis)
# and where it ends: the first curve pixel from the top in those columns.
curve_row() {
    convert "$1" -crop "3x400+$2+90" +repage -alpha off -fuzz 20% -fill "#FE01FD" -opaque "$curve" \
        -depth 8 txt:- | awk -F'[ ,:]+' '/#FE01FD/ && y == "" { y = $2 + 90 } END { print y }'
}
start_before=$(curve_row "$png" 444)
end_before=$(curve_row "$png" 1164)
[[ -n $start_before && -n $end_before ]] || screen_fail "$(basename "$png"): the curve is not in sight"

# Range Min 2001-Q3: the curve now begins at its third point, higher up; its
# last point stays at the right end of the axis, as high as before.
edit 392 "2001-Q3"
moved() { [[ $(import -window "$GRAPH_WINDOW" "$ORVIK_SCREEN_WORK/.min.png" && curve_row "$ORVIK_SCREEN_WORK/.min.png" 444) -lt $((start_before - 60)) ]]; }
screen_poll 10 moved || true
screen_shot "$GRAPH_WINDOW" graphpage_range_min_date
png="$ORVIK_SCREENS_DIR/graphpage_range_min_date.png"
start=$(curve_row "$png" 444)
end=$(curve_row "$png" 1164)
[[ -n $start ]] && ((start < start_before - 60)) ||
    screen_fail "$(basename "$png"): the curve starts at y ${start:-nowhere}, before the edit at y $start_before"
[[ -n $end ]] && ((end <= end_before + 3 && end >= end_before - 3)) ||
    screen_fail "$(basename "$png"): the curve's end moved from y $end_before to y ${end:-nowhere}"

# Range Max 2002-Q2: the end moves (the curve ends at its sixth point,
# lower than the eighth), the start typed before stays.
edit 416 "2002-Q2"
ended() { [[ $(import -window "$GRAPH_WINDOW" "$ORVIK_SCREEN_WORK/.max.png" && curve_row "$ORVIK_SCREEN_WORK/.max.png" 1164) -gt $((end_before + 40)) ]]; }
screen_poll 10 ended || true
screen_shot "$GRAPH_WINDOW" graphpage_range_max_date
png="$ORVIK_SCREENS_DIR/graphpage_range_max_date.png"
end2=$(curve_row "$png" 1164)
start2=$(curve_row "$png" 444)
[[ -n $end2 ]] && ((end2 > end_before + 40)) ||
    screen_fail "$(basename "$png"): the curve ends at y ${end2:-nowhere}, before at y $end_before"
[[ -n $start2 ]] && ((start2 < start_before - 60)) ||
    screen_fail "$(basename "$png"): the Range Max edit moved the start back to y ${start2:-nowhere}"

# Text that is no date: refused in a message ("Invalid date" beside a red
# icon, over the canvas) with its OK button; the picture stays.
edit 392 "soon"
refused() { screen_region_shown root 570 305 90 15 "#000000" 45 0.05; }
screen_poll 10 refused || screen_fail "no message refused the text \"soon\""
screen_shot root graphpage_range_refused
screen_expect_region "$ORVIK_SCREENS_DIR/graphpage_range_refused.png" 525 305 32 30 "#FF0000" 10 0.3
screen_click root 613 354
gone() { ! refused; }
screen_poll 10 gone || screen_fail "the message stays after its OK button"
screen_shot "$GRAPH_WINDOW" graphpage_range_kept
start3=$(curve_row "$ORVIK_SCREENS_DIR/graphpage_range_kept.png" 444)
[[ $start3 == "$start2" ]] ||
    screen_fail "graphpage_range_kept.png: the refused text moved the start to y ${start3:-nowhere}"
graph_quit
exit 0
