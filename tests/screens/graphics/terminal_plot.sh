#!/usr/bin/env bash
# torvik draws on the X server: a surface program opens the process's graph
# window (kept off the screen) and saves it as PNG and as graph file; the
# picture is probed by pixels, the graph file parsed and its data compared
# with values computed here. Without a display the same program warns and
# goes on.
source "$ORVIK_SCREEN_LIB"
cd "$ORVIK_SCREEN_WORK"
rm -f surface.png surface.plot
# Qt's run-time folder of its own, so that it has nothing to say about it.
export XDG_RUNTIME_DIR="$ORVIK_SCREEN_WORK/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

cat >surface.ov <<'PROGRAM'
x = seqa(0, 1, 8)';
y = seqa(0, 1, 6);
z = sin(x / 2) .* cos(y / 3) + 2;
plotSurface(x, y, z);
plotSave("surface.png", 640|400, "px", 96);
plotSave("surface.plot");
print "saved";
PROGRAM

"$ORVIK_BIN_DIR/torvik" -b surface.ov >out.txt 2>err.txt ||
    screen_fail "torvik ended with status $?: $(cat err.txt)"
[[ "$(cat out.txt)" == "saved" ]] || screen_fail "torvik printed: $(cat out.txt)"
# Standard error holds the banner and nothing about graphs.
! grep -q "Graph\|QStandardPaths\|qt\." err.txt || screen_fail "torvik warned: $(cat err.txt)"

cp surface.png "$ORVIK_SCREENS_DIR/terminal_surface.png"
png="$ORVIK_SCREENS_DIR/terminal_surface.png"
[[ "$(identify -format '%wx%h' "$png")" == 640x400 ]] ||
    screen_fail "surface.png is $(identify -format '%wx%h' "$png"), expected 640x400"
# The surface fills the middle of the picture with shaded colours: many
# more than the background's one.
colours=$(convert "$png" -crop 320x200+160+150 +repage -alpha off -unique-colors \
    -format '%w' info:)
((colours > 50)) || screen_fail "the middle of surface.png holds only $colours colours"

python3 - <<'CHECK' || screen_fail "surface.plot does not hold the program's graph"
import json, math
with open("surface.plot", "rb") as f:
    raw = f.read()
doc = json.loads(raw.decode("utf-8"))
# Compact JSON: no white space between the tokens.
assert b"\n" not in raw and b": " not in raw, "not compact"
assert sorted(doc) == ["graphs", "version"], sorted(doc)
assert doc["version"] == 2
assert len(doc["graphs"]) == 1
graph = doc["graphs"][0]
assert "scene" not in graph, "a surface has no placement"
curve = graph["curves"][0]
assert curve["graphType"] == 7, curve["graphType"]
# A grid's x and y hold its first and last coordinate; the lengths count
# its columns and rows.
assert curve["x"] == {"length": 8, "data": [0, 7] + [None] * 6}, curve["x"]
assert curve["y"] == {"length": 6, "data": [0, 5] + [None] * 4}, curve["y"]
want = [math.sin(j / 2) * math.cos(i / 3) + 2 for i in range(6) for j in range(8)]
assert curve["z"]["length"] == 48
assert all(abs(a - b) < 1e-12 for a, b in zip(curve["z"]["data"], want)), curve["z"]
assert [(a["type"], a["index"]) for a in graph["axes"]] == [
    ("x-axis", 0), ("y-axis", 0), ("x-axis", 1), ("y-axis", 1), ("z-axis", 0)]
CHECK

# A surface drawn while another fills the window replaces it and is drawn
# as whole as the first: box grid and tick numbers around the shaded cells.
# They are the picture's grey pixels (the viridis ramp holds no grey).
cat >surfaces.ov <<'PROGRAM'
x = seqa(1, 1, 4)';
y = seqa(1, 1, 3);
plotSurface(x, y, reshape(seqa(1, 1, 12), 3, 4));
plotSave("first.png", 400|300, "px", 96);
plotSurface(x, y, reshape(seqa(12, -1, 12), 3, 4));
plotSave("second.png", 400|300, "px", 96);
print "saved";
PROGRAM
"$ORVIK_BIN_DIR/torvik" -nb -b surfaces.ov >out.txt 2>err.txt ||
    screen_fail "torvik ended with status $? on two surfaces: $(cat err.txt)"
[[ "$(cat out.txt)" == "saved" ]] || screen_fail "torvik printed: $(cat out.txt)"
cp second.png "$ORVIK_SCREENS_DIR/terminal_second_surface.png"
for png in first.png second.png; do
    grey=$(/usr/bin/python3 -c '
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
print(sum(1 for p in im.getdata() if max(p) - min(p) < 12 and max(p) < 140))' "$png")
    ((grey > 300)) || screen_fail "$png shows no axes: $grey grey pixels"
done

# An old-style surface picture (kept in memory, "notek") goes to a picture
# window of the container and is saved as PNG.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cp "$here/../../lang/hrx/hrx_settings.inc" .
for f in complex.fnt microb.fnt simgrma.fnt simplex.fnt symbol.opc; do
    ln -sf "$ORVIK_BIN_DIR/$f" "$f"
done
cat >picture.ov <<'PROGRAM'
#include hrx_settings.inc
sFile = "notek"; sHeightColours = 0~16777215; sAxes = 0|0|0; sNumbers = 0|0|0;
_plotsurface2d(1~2|3~4, 2, 2, 0|1|1|0|1|0|1|1|0|1|0|1|4, 1|1|0.5, 3|0.5|1|10,
    sTitle, sXLabel, sYLabel, sZLabel, sFile, sFonts, sFontCount, sFontMem,
    sBorder, s3dBox, sAxes, sXFormat, sYFormat, sZFormat, sMsgTexts, sMsgTable,
    sMsgCount, sLabelSize, sNumberSize, sTitleSize, sPage, sPageOffset,
    sAxisLengths, sOrigin, sPortrait, sHidden, sTickDir, sColours, sSymTable,
    sSymCount, sSym3, sSym3Count, sLines, sLineCount, sLines3, sLines3Count,
    sArrows, sArrowCount, sArrows3, sArrows3Count, sDate, sNumbers, sLegend,
    sLegendTexts, sHeightColours, sHeightCount, sProgress, sAppend, sMargins,
    sBlank, sBlankCount, sClip, sFontDir);
plotSave("picture.png", 600|450, "px", 96);
print "saved";
PROGRAM
"$ORVIK_BIN_DIR/torvik" -nb -b picture.ov >out.txt 2>err.txt ||
    screen_fail "torvik ended with status $? on the picture: $(cat err.txt)"
[[ "$(cat out.txt)" == "saved" ]] || screen_fail "torvik printed: $(cat out.txt) $(cat err.txt)"
cp picture.png "$ORVIK_SCREENS_DIR/terminal_picture.png"
png="$ORVIK_SCREENS_DIR/terminal_picture.png"
[[ "$(identify -format '%wx%h' "$png")" == 600x450 ]] || screen_fail "picture.png is not 600x450"
# The picture fills 90 % of the canvas with its black background, white
# margins around it; its strokes are there, one pixel wide and white (a
# surface picture's colours are 0xRRGGBB values, and the program gives the
# strokes 16777215): a stroke is any pixel that is not the background's black.
screen_expect_pixel "$png" 5 5 "#FFFFFF"
screen_expect_region "$png" 40 30 520 390 "#000000" 2 0.9
strokes=$(convert "$png" -crop 520x385+40+32 +repage -alpha off -fill white +opaque black \
    -colorspace gray -format '%[fx:mean*w*h]' info:)
awk -v n="$strokes" 'BEGIN { exit !(n > 500) }' ||
    screen_fail "the picture in picture.png holds only $strokes stroke pixels"

# Refusals stop the program with their engine errors and write nothing:
# plotSave before any graph, and a suffix that names no format (its reason
# first, on standard error).
run_refused() {
    local name=$1 want=$2
    "$ORVIK_BIN_DIR/torvik" -nb -b "$name.ov" >out.txt 2>err.txt
    [[ "$(cat out.txt)" == "Program execute failed" ]] || screen_fail "$name.ov went on: $(cat out.txt)"
    grep -qF "$want" err.txt || screen_fail "$name.ov did not say \"$want\": $(cat err.txt)"
}
printf '%s\n' 'plotSave("early.png", 40|30, "px");' 'print "went on";' >early.ov
run_refused early "error G0723 : Graph Error: No active graph available"
[[ ! -e early.png ]] || screen_fail "plotSave before a graph wrote early.png"
printf '%s\n' 'plotSurface(seqa(0, 1, 3)'"'"', seqa(0, 1, 2), ones(2, 3));' \
    'plotSave("graph.xyz", 40|30, "px");' 'print "went on";' >suffix.ov
run_refused suffix "error G0463 : Failure generating graph"
first=$(grep -v '^$\|^Job:\|^[A-Z][a-z][a-z] [A-Z][a-z][a-z] ' err.txt | head -1)
[[ "$first" == "Unable to save file with extension: xyz" ]] ||
    screen_fail "the refused suffix said first: $first"
[[ ! -e graph.xyz ]] || screen_fail "an unknown suffix wrote graph.xyz"

# A surface picture that fails while it is drawn (no symbol file in its font
# folder; a height colour beyond 0xFFFFFF) stops the program and leaves no
# empty picture to save.
sed -e 's|^sFile = "notek";|sFontDir = "nowhere/"; sFile = "notek";|' -e '/^plotSave(/d' \
    -e 's|^print "saved";|print "went on";|' picture.ov >no_symbols.ov
run_refused no_symbols "error G0463 : Failure generating graph"
sed -e 's|sHeightColours = 0~16777215;|sHeightColours = 0~16777216;|' -e '/^plotSave(/d' \
    -e 's|^print "saved";|print "went on";|' picture.ov >bad_colour.ov
grep -q 16777216 bad_colour.ov || screen_fail "bad_colour.ov has no colour beyond 0xFFFFFF"
run_refused bad_colour "error G0463 : Failure generating graph"

# Without a display the graph commands warn and the program goes on.
rm -f surface.png surface.plot
env -u DISPLAY -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$ORVIK_BIN_DIR/torvik" -b surface.ov \
    >out.txt 2>err.txt || screen_fail "torvik without a display ended with status $?"
[[ "$(cat out.txt)" == "saved" ]] || screen_fail "torvik without a display printed: $(cat out.txt)"
grep -q "Graph WARNING: Command ignored. No screen or virtual framebuffer found." err.txt ||
    screen_fail "no warning without a display: $(cat err.txt)"
[[ ! -e surface.png && ! -e surface.plot ]] || screen_fail "files saved without a display"
