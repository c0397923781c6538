#!/usr/bin/env bash
# wqmview's conversions from its command line: JPEG and EPS written for
# scripts with -c=, -cf= and -q, read back by pixel (the EPS also line by line
# and rendered by Ghostscript); a file name and an output folder that hold an
# option's text; a file that is not a picture.
source "$ORVIK_SCREEN_LIB"
here=$(cd "$(dirname "$0")" && pwd)
probe=$here/probe.py
viewer=$ORVIK_BIN_DIR/wqmview
work=$ORVIK_SCREEN_WORK
rm -rf "$work/pics" "$work/home"
export HOME=$work/home
mkdir -p "$HOME"
/usr/bin/python3 "$here/make_pictures.py" "$work/pics"
cd "$work/pics"

# Where the cross and the box of cross_box.wqm are, in picture units: the
# lines at y 1560 and x 2048, the box from (200, 1720) to (1800, 2920).
black=000000
lines=(1024:1560:#$black:90 3072:1560:#$black:90 2048:780:#$black:90 2048:2600:#$black:90
       1000:2920:#$black:90 1000:1720:#$black:90 200:2300:#$black:90)
blank=(1000:2300:#ffffff:6 3000:800:#ffffff:6 3000:2400:#ffffff:6 600:800:#ffffff:6)

timeout 30 "$viewer" cross_box.wqm -c=1 -cf=out -q >"$work/jpeg.log" 2>&1 ||
    screen_fail "the JPEG conversion ended with status $?"
[[ -f out.jpg ]] || screen_fail "no out.jpg"
read -r w h < <("$probe" size out.jpg)
((w == 640)) || screen_fail "out.jpg is $w pixels wide, expected the view's 640"
"$probe" at out.jpg 0 0 "$w" "$h" "${lines[@]}" "${blank[@]}" || screen_fail "out.jpg"
convert out.jpg "$ORVIK_SCREENS_DIR/viewer_export_jpeg.png"

timeout 30 "$viewer" cross_box.wqm -c=2 -cf=out -q >"$work/eps.log" 2>&1 ||
    screen_fail "the EPS conversion ended with status $?"
# The first width and colour (forced), the picture's width of 40 at the
# view's 640 pixels, then the segments in the file's own coordinates (y
# upwards), one moveto where a polyline starts, a line break after every
# fourth segment.
expected=$(printf '%s\n' \
    '%!PS-Adobe-3.0 EPSF-3.0' '%%Creator: WQM Viewer (wqmview)' '%%Title:   ORVIK-generated file' \
    '%%BoundingBox: 0 0 1024 780' \
    '/DeviceRGB setcolorspace 0 setlinecap 0 setlinejoin 30 setmiterlimit' '5 setlinewidth' \
    '0.25 0.25 scale' '0.00 0.00 0.00 setcolor' ' stroke 5 setlinewidth ' \
    'stroke 0.00 0.00 0.00 setcolor' \
    ' stroke 40 setlinewidth 0 1560 moveto 4095 1560 lineto 2048 0 moveto 2048 3119 lineto 200 200 moveto 1800 200 lineto 1800 1400 lineto ' \
    '200 1400 lineto 200 200 lineto ' 'stroke')
[[ "$(cat out.eps)" == "$expected" ]] || {
    diff <(echo "$expected") out.eps >&2
    screen_fail "out.eps differs"
}
# The same file under a language whose numbers take a decimal comma: the
# PostScript keeps its points ("0.25 0.25 scale").
LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 timeout 30 "$viewer" cross_box.wqm -c=2 -cf=out_de -q >"$work/eps_de.log" 2>&1 ||
    screen_fail "the EPS conversion under de_DE.UTF-8 ended with status $?"
[[ "$(cat out_de.eps)" == "$expected" ]] || {
    diff <(echo "$expected") out_de.eps >&2
    screen_fail "out_de.eps (de_DE.UTF-8) differs"
}
# Rendered at 144 dpi: the bounding box of 1024 by 780 points gives
# 2048 by 1560 pixels, the whole picture.
gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r144 -sDEVICE=png16m -sOutputFile=eps.png out.eps
read -r w h < <("$probe" size eps.png)
[[ "$w $h" == "2048 1560" ]] || screen_fail "out.eps renders at $w by $h"
"$probe" at eps.png 0 0 "$w" "$h" "${lines[@]}" "${blank[@]}" || screen_fail "out.eps rendered"
cp eps.png "$ORVIK_SCREENS_DIR/viewer_export_eps.png"

# An option's text inside a file name or an output folder is no option: the
# picture in run-plots/ is shown, and the EPS goes to the -cwd= folder.
mkdir -p run-plots
cp cross.wqm run-plots/
timeout 30 "$viewer" "$work/pics/run-plots/cross.wqm" -c=2 -cf=plain "-cwd=$work/pics/run-plots" \
    -q >"$work/mended.log" 2>&1 || screen_fail "the run-plots conversion ended with status $?"
[[ -f run-plots/plain.eps && ! -f plain.eps ]] || screen_fail "plain.eps is not in run-plots/"
grep -q '^ stroke 40 setlinewidth 0 1560 moveto 4095 1560 lineto 2048 0 moveto 2048 3119 lineto $' run-plots/plain.eps ||
    screen_fail "run-plots/plain.eps lacks the cross"

# A file that is not a picture: the error box, and then an empty window.
screen_start bad "$viewer" not_a_picture.wqm
bad=$SCREEN_PID
box=$(screen_wait_window "Error")
screen_shot "$box" viewer_not_a_picture
screen_key "$box" Return
window=$(screen_wait_window "ORVIK Viewer")
screen_key "$window" ctrl+q
screen_wait_exit "$bad" 10
[[ $SCREEN_STATUS == 0 ]] || screen_fail "wqmview ended with status $SCREEN_STATUS after Ctrl+Q"

# -? shows the usage box and ends without a window once it is closed.
screen_start usage "$viewer" cross.wqm "-?"
usage=$SCREEN_PID
box=$(screen_wait_window "WQMVIEW Usage")
screen_shot "$box" viewer_usage
screen_key "$box" Return
screen_wait_exit "$usage" 10
[[ $SCREEN_STATUS == 0 ]] || screen_fail "wqmview -? ended with status $SCREEN_STATUS"
! screen_find_window "^ORVIK Viewer" || screen_fail "wqmview -? opened its window"

# A JPEG that cannot be written in a batch run: no box waits for a click;
# the error is on standard error and the status is 1.
status=0
timeout 30 "$viewer" cross.wqm -c=1 "-cf=$work/pics/no/such/folder/out" -q \
    >"$work/unwritable.log" 2>&1 || status=$?
((status == 1)) || screen_fail "the failed export ended with status $status"
grep -qF "wqmview: Export failed for file: $work/pics/no/such/folder/out.jpg" "$work/unwritable.log" ||
    screen_fail "the failed export did not say so on standard error"
