#!/usr/bin/env bash
# The IDE's empty main window: its title, three quarters of the 1600x1000
# screen, the light grey of an empty window all over, and Ctrl+Q ends the
# program normally.
source "$ORVIK_SCREEN_LIB"

screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1")
screen_expect_title "$window" "ORVIK 26.1"
screen_expect_size "$window" 1200 750
screen_shot "$window" ide_main_window
png="$ORVIK_SCREENS_DIR/ide_main_window.png"
# The window background of Qt's Fusion palette, #efefef.
screen_expect_pixel "$png" 600 375 "#EFEFEF" 2
screen_expect_region "$png" 0 0 1200 750 "#EFEFEF" 2 1

screen_key "$window" ctrl+q
screen_wait_exit "$ide" 10
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
