#!/usr/bin/env bash
# F1 on a name typed into the console of the IDE started as a person starts
# it: for an intrinsic (inv), two procedures of the standard library
# (cumsumc, plotXY) and the data loader (loadd), the Help mode comes to the
# front with the name's reference page. Its heading, its first sentence and
# an example or call form are read back as a person copies them (the page's
# text selected by a mouse drag, Ctrl+C); the picture,
# build/screens/help_f1_NAME.png, shows the dark heading and the grey block
# of the call forms.
source "$ORVIK_SCREEN_LIB"
source "$(dirname "$0")/fresh_start.sh"

clipboard() {
    /usr/bin/python3 -c 'import tkinter; r = tkinter.Tk(); r.withdraw(); print(r.clipboard_get())' 2>/dev/null
}

# The page's text as a person copies it: the viewer's text selected by a
# drag of the mouse over it, then Ctrl+C; true once it holds want.
page_holds() {
    xdotool mousemove --window "$window" 372 58 mousedown 1 \
        mousemove --window "$window" 700 400 mousemove --window "$window" 1175 715 mouseup 1
    screen_key "$window" ctrl+c
    clipboard >"$ORVIK_SCREEN_WORK/page.txt"
    grep -qF -- "$1" "$ORVIK_SCREEN_WORK/page.txt"
}

# Tries page_holds once a second for at most 15 seconds.
wait_page() {
    local tries=15
    while ((tries-- > 0)); do
        sleep 1
        page_holds "$1" && return 0
    done
    return 1
}

# Types the name into a cleared console line and presses F1.
ask_help() {
    screen_key "$window" ctrl+2
    screen_click "$window" 800 690
    screen_key "$window" Escape
    xdotool type --delay 20 "$1"
    screen_key "$window" F1
}

check_page() {
    local name=$1 sentence=$2 shown=$3
    # Back to the Edit mode, whose Command Window is the console.
    ask_help "$name"
    # On a busy machine the typing can reach a console that is not back
    # yet: the line is cleared and the name typed once more.
    wait_page "$sentence" || { ask_help "$name"; wait_page "$sentence"; } ||
        screen_fail "F1 on $name: the help shows no \"$sentence\" ($(head -c 300 "$ORVIK_SCREEN_WORK/page.txt"))"
    grep -qx -- "$name" "$ORVIK_SCREEN_WORK/page.txt" ||
        screen_fail "F1 on $name: the page has no heading $name"
    grep -qF -- "$shown" "$ORVIK_SCREEN_WORK/page.txt" ||
        screen_fail "F1 on $name: the page does not show \"$shown\""
    # Click away from the selection so that the picture shows the page.
    screen_click "$window" 1150 200
    screen_shot "$window" "help_f1_$name"
    local png="$ORVIK_SCREENS_DIR/help_f1_$name.png"
    # The heading: large dark letters at the top of the viewer; a grey
    # (#f4f4f4) program block below it.
    screen_expect_region "$png" 388 72 60 35 "#000000" 45 0.15
    screen_expect_region "$png" 330 80 860 600 "#F4F4F4" 1 0.02
    # The console line is cleared for the next name.
    screen_key "$window" ctrl+2
    screen_click "$window" 800 690
    screen_key "$window" Escape
}

check_page inv "Inverts a square matrix" "print inv(x);"
check_page cumsumc "Running sums down the columns of a matrix" "print cumsumc(x);"
check_page plotXY "Draws curves: each column of y against x" "plotXY(x, y);"
check_page loadd "Loads a data file into a dataframe" "df = loadd(file, formula)"

screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
exit 0
