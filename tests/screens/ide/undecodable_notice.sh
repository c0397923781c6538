#!/usr/bin/env bash
# A file that is not valid in the default text encoding, opened by a typed
# "edit" command in the IDE as a person starts it, on a screen of
# ORVIK_SCREEN_DPI dots per inch: above the text the editor shows its notice
# panel, light blue (#cce5ff) with its text in dark blue (#004085), as every
# notice of the IDE is drawn, and not in the black of the window's other
# texts; keys typed into the text change nothing, and the file on disk keeps
# its bytes after Ctrl+S.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

dpi=${ORVIK_SCREEN_DPI:-96}
export HOME="$ORVIK_SCREEN_WORK/home" XDG_CONFIG_HOME="$ORVIK_SCREEN_WORK/home/.config"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export TMPDIR="$ORVIK_SCREEN_WORK/tmp" XDG_RUNTIME_DIR="$ORVIK_SCREEN_WORK/runtime"
rm -rf "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR"
mkdir -p "$HOME/orvik26" "$TMPDIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$HOME/orvik26" || exit 1
# "café" in Latin-1: the lone byte E9 is no UTF-8.
printf 'x = "caf\xe9";\nprint x;\n' >latin1.ov
cp latin1.ov "$ORVIK_SCREEN_WORK/latin1.orig"

case $dpi in
    144) console=(800 636) ;;
    *) console=(700 640) ;;
esac

screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1" 60)
sleep 3
screen_click "$window" "${console[@]}"
xdotool type --delay 10 "edit latin1.ov"
screen_key "$window" Return

# The notice's panel: the box of its light blue pixels, once it is drawn.
panel_box() {
    local shot="$ORVIK_SCREEN_WORK/.panel.png"
    import -window "$window" "$shot" 2>/dev/null || return 1
    box=$(convert "$shot" -alpha off -fill black +opaque "#CCE5FF" -fill white -opaque "#CCE5FF" \
        -format '%@' info:)
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    ((BASH_REMATCH[1] > 300 && BASH_REMATCH[2] > 12))
}
screen_poll 20 panel_box || screen_fail "no light blue notice panel after \"edit latin1.ov\" ($box)"
screen_shot "$window" "undecodable_notice_dpi$dpi"
shot="$ORVIK_SCREENS_DIR/undecodable_notice_dpi$dpi.png"
[[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
# The text stands in the left half of the panel, the buttons at its right.
tw=$((w / 2))
screen_expect_region "$shot" "$x" "$y" "$tw" "$h" "#CCE5FF" 2 0.5
blue=$(screen_region_share "$shot" "$x" "$y" "$tw" "$h" "#004085" 8)
black=$(screen_region_share "$shot" "$x" "$y" "$tw" "$h" "#000000" 12)
awk -v s="$blue" 'BEGIN { exit !(s >= 0.01) }' ||
    screen_fail "the notice's text is not dark blue: $blue of ${tw}x$h+$x+$y is #004085"
awk -v s="$black" 'BEGIN { exit !(s < 0.002) }' ||
    screen_fail "the notice's text is drawn in black: $black of ${tw}x$h+$x+$y is #000000"

# Typing into the text below the panel and saving leaves the file as it was.
screen_click "$window" $((x + 200)) $((y + h + 40))
xdotool type --delay 10 "zz"
screen_key "$window" ctrl+s
sleep 1
cmp -s latin1.ov "$ORVIK_SCREEN_WORK/latin1.orig" || screen_fail "the undecodable file was changed"

screen_key "$window" ctrl+q
screen_wait_exit "$ide" 30
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS"
exit 0
