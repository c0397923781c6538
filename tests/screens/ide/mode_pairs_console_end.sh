#!/usr/bin/env bash
# Every change between two of the modes that show the console (Command,
# Edit, Data, Debug, Graphics: the twenty ordered pairs, in a fixed order)
# in the IDE as a person starts it: after forty lines of output and a
# command typed at the prompt and not yet run, whose string is drawn in the
# strings' colour (#7f007f, the only one of that colour on the screen), the
# console of the mode changed to still shows that last line. A change that
# fails leaves its picture, mode_pairs_console_end_FROM_TO.png; the window
# after the last change is mode_pairs_console_end_last.png.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"
source "$(dirname "$0")/fresh_start.sh"

sleep 2
screen_key "$window" ctrl+1
sleep 1
xdotool type --delay 10 'print seqa(1, 1, 40);'
screen_key "$window" Return
sleep 1
xdotool type --delay 10 's = "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz";'
sleep 1

# True once the window shows the string of the last line.
string_shown() {
    import -window "$window" "$ORVIK_SCREEN_WORK/.mode.png" 2>/dev/null || return 1
    awk -v s="$(screen_region_share "$ORVIK_SCREEN_WORK/.mode.png" 0 0 1200 750 "#7F007F" 8)" \
        'BEGIN { exit !(s >= 0.0001) }'
}

modes=(1 2 3 4 5)
names=(x command edit data debug graphics)
for from in "${modes[@]}"; do
    for to in "${modes[@]}"; do
        ((from != to)) || continue
        screen_key "$window" "ctrl+$from"
        sleep 0.3
        screen_key "$window" "ctrl+$to"
        # The docks of a mode settle within a second; a console scrolled
        # away from its end would stay so.
        sleep 0.7
        name="mode_pairs_console_end_${names[from]}_${names[to]}"
        if ! screen_poll 2 string_shown; then
            screen_shot "$window" "$name"
            screen_fail "from the ${names[from]} mode to the ${names[to]} mode the console does not show its last line"
        fi
    done
done
screen_shot "$window" "mode_pairs_console_end_last"

screen_key "$window" ctrl+q
screen_wait_exit "$ide" 30
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS"
exit 0
