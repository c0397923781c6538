#!/usr/bin/env bash
# The weight of function names in the console follows the preference "Bold
# function definitions" from the start: a command with a function name looks
# the same before and after Tools > Preferences > OK with nothing changed, and
# its function name (the function colour #00557f) shows more ink with the
# preference on (the default) than after a restart with it off. Run at the
# dots per inch of ORVIK_SCREEN_DPI; the pictures carry it in their names.
source "$ORVIK_SCREEN_LIB"
source "$(dirname "$0")/fresh_start.sh"

dpi=${ORVIK_SCREEN_DPI:-96}
command='x = reshape("a",2,1);'
type_command() {
    screen_click "$window" 800 690
    xdotool type --delay 20 "$1"
    screen_key "$window" Return
}
# The pixels of the function colour in the console's part of the window.
function_ink() {
    convert "$1" -crop 900x260+330+450 -alpha off -fuzz 12% -fill white +opaque "#00557f" \
        -fill black -opaque "#00557f" -format "%[fx:int(w*h*(1-mean)+0.5)]" info:
}
ink_shown() {
    import -window "$window" "$ORVIK_SCREEN_WORK/.ink.png" 2>/dev/null &&
        (($(function_ink "$ORVIK_SCREEN_WORK/.ink.png") > 20))
}

type_command "$command"
screen_poll 20 ink_shown || screen_fail "the console shows no function name in its colour"
screen_shot "$window" console_function_start_dpi${dpi}
start=$(function_ink "$ORVIK_SCREENS_DIR/console_function_start_dpi${dpi}.png")

# Tools > Preferences, the menu's last entry.
screen_key "$window" alt+t Up Return
prefs=$(screen_wait_window "Preferences")
screen_key "$prefs" Return
screen_poll 10 bash -c '! xdotool search --onlyvisible --name "^Preferences$" >/dev/null' ||
    screen_fail "OK leaves the Preferences open"
screen_shot "$window" console_function_ok_dpi${dpi}
ok=$(function_ink "$ORVIK_SCREENS_DIR/console_function_ok_dpi${dpi}.png")
((start == ok)) ||
    screen_fail "the function name has $start pixels of its colour at the start, $ok after Preferences > OK"
screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20

# Again with the preference off in the settings that the OK wrote.
ini="$XDG_CONFIG_HOME/Tavmor Systems, Inc./ORVIK.conf"
[[ -f $ini ]] || screen_fail "no settings written at $ini"
grep -q "SrcColorFunctionsBold" "$ini" || screen_fail "the settings hold no SrcColorFunctionsBold"
sed -i 's/^\(.*SrcColorFunctionsBold\)=.*/\1=false/' "$ini"
screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1")
screen_wait_region "$window" 360 535 480 45 "#000000" 45 0.01
type_command "$command"
screen_poll 20 ink_shown || screen_fail "the console shows no function name in its colour"
screen_shot "$window" console_function_normal_dpi${dpi}
normal=$(function_ink "$ORVIK_SCREENS_DIR/console_function_normal_dpi${dpi}.png")
# A bold face draws its strokes wider: clearly more ink than the normal one.
((start * 10 > normal * 12)) ||
    screen_fail "the function name has $start pixels of its colour in bold, $normal in normal weight"
screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
exit 0
