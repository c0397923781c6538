#!/usr/bin/env bash
# The zoom keys of the Help mode's page in the IDE as a person starts it, on
# a screen of ORVIK_SCREEN_DPI dots per inch: Ctrl+= and Ctrl+- move the
# text's size in tenths between 0.5 and 2.0 (the tenth step up and the sixth
# step down change nothing more; the ninth up and the fifth down still do),
# Ctrl+Shift+= does nothing, and Ctrl+0 brings the page back as it first
# came up, the screen's own zoom kept (1.5 at 144 dpi). Notches of the
# mouse wheel with Ctrl held step as the keys do.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"
source "$(dirname "$0")/fresh_start.sh"

dpi=${ORVIK_SCREEN_DPI:-96}
screen_key "$window" ctrl+6
# The welcome page: its dark heading at the top of the page's pane.
screen_poll 20 screen_region_shown "$window" 450 70 400 60 "#000000" 30 0.05 ||
    screen_fail "the Help page shows no heading"
sleep 1
screen_click "$window" 900 500

# shot NAME KEYS...: the keys pressed, then the window's picture.
shot() {
    local name=$1
    shift
    (($# == 0)) || screen_key "$window" "$@"
    sleep 0.5
    screen_shot "$window" "help_zoom_${name}_dpi$dpi"
}
png() { echo "$ORVIK_SCREENS_DIR/help_zoom_$1_dpi$dpi.png"; }
same() { [[ $(compare -metric AE "$(png "$1")" "$(png "$2")" null: 2>&1 || true) == 0 ]]; }

shot start
shot shift_plus ctrl+shift+equal
same start shift_plus || screen_fail "Ctrl+Shift+= changed the page"
shot up9 ctrl+equal ctrl+equal ctrl+equal ctrl+equal ctrl+equal ctrl+equal ctrl+equal \
    ctrl+equal ctrl+equal
shot up10 ctrl+equal
shot up11 ctrl+equal
same up9 up10 && screen_fail "the tenth Ctrl+= changed nothing"
same up10 up11 || screen_fail "Ctrl+= went past 2.0"
shot reset ctrl+0
same start reset || screen_fail "Ctrl+0 does not show the page as it came up"
shot down5 ctrl+0 ctrl+minus ctrl+minus ctrl+minus ctrl+minus ctrl+minus
shot down4 ctrl+0 ctrl+minus ctrl+minus ctrl+minus ctrl+minus
shot down6 ctrl+0 ctrl+minus ctrl+minus ctrl+minus ctrl+minus ctrl+minus ctrl+minus
same down4 down5 && screen_fail "the fifth Ctrl+- changed nothing"
same down5 down6 || screen_fail "Ctrl+- went below 0.5"
shot reset2 ctrl+0
same start reset2 || screen_fail "Ctrl+0 after Ctrl+- does not show the page as it came up"

# The mouse wheel with Ctrl held takes the same steps as the keys, one a
# notch; Ctrl+0 undoes them too.
wheel() {
    local n=$1 button=$2
    xdotool mousemove --window "$window" 900 500 keydown ctrl
    while ((n-- > 0)); do xdotool click "$button"; done
    xdotool keyup ctrl
}
shot keys_up3 ctrl+0 ctrl+equal ctrl+equal ctrl+equal
screen_key "$window" ctrl+0
wheel 3 4
shot wheel_up3
same keys_up3 wheel_up3 || screen_fail "three notches up with Ctrl differ from three Ctrl+="
shot keys_down2 ctrl+0 ctrl+minus ctrl+minus
screen_key "$window" ctrl+0
wheel 2 5
shot wheel_down2
same keys_down2 wheel_down2 || screen_fail "two notches down with Ctrl differ from two Ctrl+-"
shot reset3 ctrl+0
same start reset3 || screen_fail "Ctrl+0 after the wheel does not show the page as it came up"

screen_key "$window" ctrl+q
screen_wait_exit "$ide" 30
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS"
exit 0
