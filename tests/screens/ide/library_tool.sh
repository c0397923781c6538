#!/usr/bin/env bash
# The editor page's Library Tool as a person first opens it, on a fresh home
# without a start-up file: below " Create Library" and " Paths" the active
# standard library "orvik.lco" is listed at once, selected, in dark (bold)
# letters with its settings button; a real right-click on it opens the
# library menu; a finished command keeps the row. The plus button of
# " Create Library" opens its save dialog in the user's own library folder,
# never in the program's, and the library made there joins the list.
source "$ORVIK_SCREEN_LIB"
source "$(dirname "$0")/fresh_start.sh"

# The Library Tool's tab, beside Project Folders at the foot of the left dock.
screen_click "$window" 249 708
# The third row: the library, selected (the selection's blue band), its
# name in dark letters and the settings button at its right end.
screen_wait_region "$window" 82 122 250 20 "#308CC6" 8 0.5
screen_shot "$window" library_tool
png="$ORVIK_SCREENS_DIR/library_tool.png"
screen_expect_region "$png" 82 122 250 20 "#308CC6" 8 0.5
screen_expect_region "$png" 102 124 70 16 "#000000" 45 0.08
screen_expect_region "$png" 310 122 22 20 "#308CC6" 8 0.2
# Nothing below the library: the tree's white paper.
screen_expect_region "$png" 82 160 250 500 "#FFFFFF" 2 0.99

# A right-click on the library opens its menu at the pointer: a light pop-up
# with the entries in dark letters.
screen_click "$window" 140 132 3
screen_wait_region root 140 132 120 50 "#000000" 45 0.02
screen_shot root library_tool_menu
menu="$ORVIK_SCREENS_DIR/library_tool_menu.png"
screen_expect_region "$menu" 140 132 120 50 "#000000" 45 0.02
screen_key "$window" Escape

# While a program waits for a key, the same right-click opens the menu with
# every entry greyed, and it stays open after the button is released: grey
# letters on the light pop-up, no dark ones.
screen_click "$window" 700 620
xdotool type --delay 30 'k = keyw;'
screen_key "$window" Return
sleep 1
screen_click "$window" 140 132 3
greyed_menu() { screen_region_shown root 140 132 120 50 "#989898" 12 0.01; }
screen_poll 5 greyed_menu || screen_fail "no greyed library menu while a program runs"
sleep 0.5
screen_shot root library_tool_menu_running
menu="$ORVIK_SCREENS_DIR/library_tool_menu_running.png"
screen_expect_region "$menu" 140 132 120 50 "#989898" 12 0.01
dark=$(screen_region_share "$menu" 140 132 120 50 "#000000" 20)
awk -v s="$dark" 'BEGIN { exit !(s < 0.002) }' || screen_fail "the menu's entries are not greyed ($dark dark)"
xdotool key Escape
# The key the program waits for, typed into the console.
screen_click "$window" 700 620
xdotool key z

# A finished command keeps the library in the tool.
screen_click "$window" 700 620
xdotool type --delay 30 'x = 1;'
screen_key "$window" Return
# The console's next prompt arrow, below the command, once it has run.
screen_wait_region "$window" 340 625 20 15 "#000000" 45 0.05
screen_shot "$window" library_tool_after_command
screen_expect_region "$ORVIK_SCREENS_DIR/library_tool_after_command.png" 102 124 70 16 "#000000" 45 0.08

# Create Library: the plus button at the right end of the first row. The
# name typed into the dialog, which opens in the user's library folder,
# makes the library there; the tool lists it in a row of its own.
own="$XDG_DATA_HOME/orvik26/lib"
screen_click "$window" 321 92
dialog=$(screen_wait_window "Create Library")
screen_shot "$dialog" library_tool_create
xdotool type --delay 30 'mine'
screen_key "$dialog" Return
made() { [[ -f "$own/mine.lco" ]]; }
if ! screen_poll 10 made; then
    # Where it went instead; nothing is left in the program's folder.
    stray=$(find "$HOME" "$ORVIK_BIN_DIR" -name mine.lco 2>/dev/null | tr '\n' ' ')
    rm -f "$ORVIK_BIN_DIR/lib/mine.lco"
    screen_fail "Create Library made no mine.lco in $own (made: ${stray:-none})"
fi
screen_wait_region "$window" 102 144 70 16 "#000000" 45 0.08
screen_shot "$window" library_tool_created
screen_expect_region "$ORVIK_SCREENS_DIR/library_tool_created.png" 102 144 70 16 "#000000" 45 0.08

screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
