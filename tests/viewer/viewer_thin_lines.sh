#!/usr/bin/env bash
# wqmview's window on a picture of thin and wide lines: a GT 3 line (half a
# page unit, a fraction of a pixel when scaled) and a GT 0 line each show as
# one row or column of black pixels, not a faint grey; the GT 40 line is
# about three pixels wide.
source "$ORVIK_SCREEN_LIB"
here=$(cd "$(dirname "$0")" && pwd)
probe=$here/probe.py
work=$ORVIK_SCREEN_WORK
rm -rf "$work/pics" "$work/home"
export HOME=$work/home
mkdir -p "$HOME"
/usr/bin/python3 "$here/make_pictures.py" "$work/pics"
cd "$work/pics"

screen_start viewer "$ORVIK_BIN_DIR/wqmview" thin.wqm
window=$(screen_wait_window "ORVIK Viewer - thin.wqm")
screen_expect_size "$window" 640 487
screen_shot "$window" viewer_thin_lines
png=$ORVIK_SCREENS_DIR/viewer_thin_lines.png
top=$("$probe" top "$png" 500)
bottom=$("$probe" bottom "$png" 500)
h=$((bottom - top + 1))
((top > 10 && h > 350)) || screen_fail "no view found in the window (rows $top to $bottom)"
# Rows of the view around each horizontal line, columns around the vertical.
thin_row=$((top + (3120 - 1560) * h / 3120))
wide_row=$((top + (3120 - 2600) * h / 3120))
read -r black grey < <("$probe" rows "$png" 500 $((thin_row - 4)) $((thin_row + 4)))
[[ "$black $grey" == "1 0" ]] ||
    screen_fail "the GT 3 line: $black black and $grey grey rows near row $thin_row"
read -r black grey < <("$probe" cols "$png" $((top + 100)) $((1024 * 640 / 4096 - 4)) \
    $((1024 * 640 / 4096 + 4)))
[[ "$black $grey" == "1 0" ]] || screen_fail "the GT 0 line: $black black and $grey grey columns"
# 20 page units at 640 / 4096 pixels each: 3 pixels, smoothed at the edges.
read -r black grey < <("$probe" rows "$png" 500 $((wide_row - 6)) $((wide_row + 6)))
((black >= 2 && black <= 4 && grey <= 2)) ||
    screen_fail "the GT 40 line: $black black and $grey grey rows near row $wide_row"
