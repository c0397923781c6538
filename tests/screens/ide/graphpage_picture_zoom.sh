#!/usr/bin/env bash
# An old-style surface picture on the Graphics page, in the IDE started
# through its own start: a double click on the picture turns the Zoom/Pan
# tool on and keeps the picture selected (its blue frame shows); a left
# drag across the picture then shows the rubber band while the button is
# held and zooms into the rectangle when it is let go. At 96, 100 and 144
# dots per inch.
source "$(dirname "$0")/graphpage_console.sh"
# The shots of each screen resolution under names of their own.
shot=graphpage_picture_zoom${ORVIK_SCREEN_DPI:-96}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cp "$here/../../lang/hrx/hrx_settings.inc" "$HOME/orvik26/"
# The stroke fonts and the symbol file, in the folder the IDE works in.
for f in complex.fnt microb.fnt simgrma.fnt simplex.fnt symbol.opc; do
    ln -sf "$ORVIK_BIN_DIR/$f" "$HOME/orvik26/$f"
done
cat >"$HOME/orvik26/picture.ov" <<PROGRAM
#include hrx_settings.inc
sFile = "notek"; sHeightColours = 0~16777215; sAxes = 1|1|1; sNumbers = 1|1|1;
_plotsurface2d(1~2|3~4, 2, 2, 0|1|1|0|1|0|1|1|0|1|0|1|4, 1|1|0.5, 3|0.5|1|10,
    sTitle, sXLabel, sYLabel, sZLabel, sFile, sFonts, sFontCount, sFontMem,
    sBorder, s3dBox, sAxes, sXFormat, sYFormat, sZFormat, sMsgTexts, sMsgTable,
    sMsgCount, sLabelSize, sNumberSize, sTitleSize, sPage, sPageOffset,
    sAxisLengths, sOrigin, sPortrait, sHidden, sTickDir, sColours, sSymTable,
    sSymCount, sSym3, sSym3Count, sLines, sLineCount, sLines3, sLines3Count,
    sArrows, sArrowCount, sArrows3, sArrows3Count, sDate, sNumbers, sLegend,
    sLegendTexts, sHeightColours, sHeightCount, sProgress, sAppend, sMargins,
    sBlank, sBlankCount, sClip, sFontDir);
PROGRAM

graph_start
graph_command 'run picture.ov'
# The picture: black, with its white mesh, filling the canvas's item.
screen_wait_region "$GRAPH_WINDOW" 200 200 300 50 "#000000" 10 0.9
screen_shot "$GRAPH_WINDOW" ${shot}_shown
shown="$ORVIK_SCREENS_DIR/${shot}_shown.png"
# The picture's area inside the item's frame, and the rectangle dragged.
area=1040x390+120+105
# changed A B GEOMETRY: how many pixels of GEOMETRY differ between the shots
# (compare's status tells only whether any do).
changed() {
    local n a="$ORVIK_SCREEN_WORK/.a.png" b="$ORVIK_SCREEN_WORK/.b.png"
    convert "$1" -crop "$3" +repage "$a"
    convert "$2" -crop "$3" +repage "$b"
    n=$(compare -metric AE -fuzz 10% "$a" "$b" null: 2>&1) || true
    echo "${n%% *}"
}

# A double click turns on the Zoom/Pan tool; the picture stays selected:
# its frame runs along the item's top edge.
xdotool mousemove --window "$GRAPH_WINDOW" 400 200 click --repeat 2 --delay 80 1
sleep 1
screen_shot "$GRAPH_WINDOW" ${shot}_selected
png="$ORVIK_SCREENS_DIR/${shot}_selected.png"
# The item's top edge lies lower at a larger font: the first row from y 60
# to 160 of column 400 in the frame's blue, (66, 133, 244).
top=$(convert "$png" -crop 1x101+400+60 +repage -depth 8 txt:- |
    awk -F'[ ,:()]+' 'NR > 1 && $3 < 110 && $4 > 100 && $4 < 170 && $5 > 200 && y == "" { y = $2 + 60 } END { print y }')
[[ -n "$top" ]] || screen_fail "$(basename "$png"): no selection frame above the picture"
screen_expect_region "$png" 300 "$top" 400 1 "#4285F4" 10 0.9

# A left drag from (300, 150) to (700, 400): the rubber band shows while the
# button is held (its outline crosses the black picture), and the picture
# is drawn anew, zoomed into the rectangle, once the button is let go.
xdotool mousemove --window "$GRAPH_WINDOW" 300 150 mousedown 1
sleep 0.3
for p in "350 180" "450 240" "600 320" "700 400"; do
    xdotool mousemove --window "$GRAPH_WINDOW" $p
    sleep 0.1
done
sleep 0.5
screen_shot "$GRAPH_WINDOW" ${shot}_band
png="$ORVIK_SCREENS_DIR/${shot}_band.png"
band=$(changed "$ORVIK_SCREENS_DIR/${shot}_selected.png" "$png" "$area")
((band > 400)) || screen_fail "$(basename "$png"): no rubber band ($band pixels changed)"
xdotool mouseup 1
sleep 1
screen_shot "$GRAPH_WINDOW" ${shot}_zoomed
png="$ORVIK_SCREENS_DIR/${shot}_zoomed.png"
zoomed=$(changed "$shown" "$png" "$area")
((zoomed > 1000)) || screen_fail "$(basename "$png"): the picture is not zoomed ($zoomed pixels changed)"
graph_quit
exit 0
