#!/usr/bin/env bash
# Graphs of several kinds drawn on the Graphics page and saved by plotSave
# give the same picture, in the IDE started as a person starts it with a
# fresh home, on a screen of ORVIK_SCREEN_DPI dots per inch (100 and 144
# each run this): each graph drawn from the console, then saved at the size
# of its part of the page from the IDE's console and from torvik without a
# screen; the boxes of the three drawings (every pixel not of the white
# background) agree, each side within a tenth of the picture.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

dpi=${ORVIK_SCREEN_DPI:-96}
boxes="$(dirname "$ORVIK_SCREEN_LIB")/graph_boxes.py"
screen_fresh_home
kinds=(xy bar contour polar)
declare -A program=(
    [xy]="plotXY(seqa(0, 1, 11), seqa(0, 1, 11) .* seqa(0, 1, 11));"
    [bar]="plotBar(seqa(1, 1, 5), seqa(1, 1, 5) .* seqa(1, 1, 5));"
    [contour]="x = seqa(0, 0.25, 17)'; y = seqa(0, 0.25, 13); plotContour(x, y, sin(y) .* cos(x) * 8);"
    [polar]="t = seqa(0, 0.05, 126); plotPolar(2 * abs(sin(t)), t);"
)

screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1" 60)
screen_wait_region "$window" 0 0 300 18 "#000000" 60 0.01
failed=0
for kind in "${kinds[@]}"; do
    name="graph_kinds_dpi${dpi}_${kind}"
    screen_click "$window" 800 650
    xdotool type --delay 10 "${program[$kind]}"
    screen_key "$window" Return
    sleep 3
    screen_shot "$window" "$name"
    read -r gx gy gw gh < <(/usr/bin/python3 "$boxes" field "$ORVIK_SCREENS_DIR/$name.png")
    echo "$kind: the graph's part of the page: ${gw} x ${gh} at (${gx}, ${gy})"
    ((gw >= 300 && gh >= 200)) || screen_fail "$name.png: no graph field found (${gw} x ${gh})"

    screen_click "$window" 800 650
    xdotool type --delay 10 "plotSave(\"$ORVIK_SCREEN_WORK/ide_$kind.png\", ${gw}|${gh}, \"px\", ${dpi});"
    screen_key "$window" Return
    screen_poll 20 test -s "$ORVIK_SCREEN_WORK/ide_$kind.png" ||
        screen_fail "plotSave in the IDE wrote no picture of the $kind graph"
    sleep 1
    cp "$ORVIK_SCREEN_WORK/ide_$kind.png" "$ORVIK_SCREENS_DIR/${name}_ide_save.png"

    printf '%s\nplotSave("%s", %d|%d, "px", %d);\n' "${program[$kind]}" \
        "$ORVIK_SCREEN_WORK/torvik_$kind.png" "$gw" "$gh" "$dpi" >"$ORVIK_SCREEN_WORK/$kind.ov"
    (cd "$ORVIK_SCREEN_WORK" && QT_QPA_PLATFORM=offscreen "$ORVIK_BIN_DIR/torvik" -b "$kind.ov" >/dev/null) ||
        screen_fail "torvik ended with status $? on the $kind graph"
    cp "$ORVIK_SCREEN_WORK/torvik_$kind.png" "$ORVIK_SCREENS_DIR/${name}_torvik_save.png"

    /usr/bin/python3 "$boxes" compare "$ORVIK_SCREENS_DIR/$name.png" "$gx" "$gy" "$gw" "$gh" \
        "$ORVIK_SCREENS_DIR/${name}_ide_save.png" "$ORVIK_SCREENS_DIR/${name}_torvik_save.png" ||
        failed=1
done
((failed == 0)) || screen_fail "a graph's drawing on the page and in plotSave's pictures differ"

screen_click "$window" 800 650
screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
exit 0
