#!/usr/bin/env bash
# The IDE started as a German-speaking user starts it (LANG and LC_ALL
# de_DE.UTF-8, its own start, the shipped orvik.cfg, a new home): a number
# typed in the console reads with its decimal point and prints as the
# engine prints it, "1.5000000", never "1,5000000" nor an error. The same
# commands typed in the IDE under the C locale give the reference picture of
# the console; the German run must show the same pixels there. What the
# program writes to a file holds the same text.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"
locale -a 2>/dev/null | grep -qix 'de_DE.utf8' || { echo "no de_DE.UTF-8 locale here"; exit 77; }

# One start of the IDE in the environment's locale: the commands typed in
# its console, the picture of the window as NAME.png, the file's text in
# $ORVIK_SCREEN_WORK/NAME.txt.
console_run() {
    local name=$1
    screen_fresh_home
    screen_start "$name" "$ORVIK_BIN_DIR/orvik"
    local ide=$SCREEN_PID window
    window=$(screen_wait_window "ORVIK 26.1")
    # The console's banner, in the editor page's Command Window dock.
    screen_wait_region "$window" 360 535 480 45 "#000000" 45 0.01
    screen_click "$window" 800 690
    xdotool type --delay 20 'x = 1.5; print x; print 1.5 + 0.25;'
    screen_key "$window" Return
    screen_click "$window" 800 690
    # The same file name in both runs (the console shows the command).
    xdotool type --delay 20 "output file = decimal.txt reset; print x; output off;"
    screen_key "$window" Return
    local file="$HOME/orvik26/decimal.txt"
    screen_poll 20 test -s "$file" || screen_fail "$name: no output file"
    screen_shot "$window" "$name"
    cp "$file" "$ORVIK_SCREEN_WORK/$name.txt"
    screen_key "$window" ctrl+q
    screen_wait_exit "$ide" 20
}

rm -f "$ORVIK_SCREEN_WORK"/console_decimal_point_*.txt
LANG=C LC_ALL=C console_run console_decimal_point_c
LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 console_run console_decimal_point_de

# The console: the commands and their output in the Command Window dock,
# below the banner and above the prompt line with its blinking cursor,
# and the three numbers' dark digits there at all.
shots=$ORVIK_SCREENS_DIR
crop() { convert "$shots/$1.png" -crop 840x88+340+585 +repage "$ORVIK_SCREEN_WORK/$1.crop.png"; }
crop console_decimal_point_c
crop console_decimal_point_de
for y in 20 38 72; do
    screen_expect_region "$ORVIK_SCREEN_WORK/console_decimal_point_c.crop.png" 70 $y 100 14 \
        "#000000" 45 0.05
done
screen_expect_like "$ORVIK_SCREEN_WORK/console_decimal_point_de.crop.png" \
    "$ORVIK_SCREEN_WORK/console_decimal_point_c.crop.png" 5 0

# The file: the number as the engine formats it, a point before its seven
# decimals.
want="       1.5000000 "
for name in console_decimal_point_c console_decimal_point_de; do
    got=$(tr -d '\r' <"$ORVIK_SCREEN_WORK/$name.txt" | grep -v '^$' | head -1 || true)
    [[ "$got" == "$want" ]] || screen_fail "$name.txt holds '$got', expected '$want'"
done

exit 0
