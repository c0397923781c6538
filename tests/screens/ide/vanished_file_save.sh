#!/usr/bin/env bash
# A file opened by a typed "edit" command in the IDE as a person starts it,
# then removed by another program: back in its text, the editor asks
# whether to close it; kept open (No) and saved with Ctrl+S without an
# edit, the file is written again with the editor's text.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

export HOME="$ORVIK_SCREEN_WORK/home" XDG_CONFIG_HOME="$ORVIK_SCREEN_WORK/home/.config"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export TMPDIR="$ORVIK_SCREEN_WORK/tmp" XDG_RUNTIME_DIR="$ORVIK_SCREEN_WORK/runtime"
rm -rf "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR"
mkdir -p "$HOME/orvik26" "$TMPDIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$HOME/orvik26" || exit 1
printf 'g = 1;\nh = 2;\n' >gone.ov

screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1" 60)
sleep 3
console=(700 640)
screen_click "$window" "${console[@]}"
xdotool type --delay 10 "edit gone.ov"
screen_key "$window" Return

# The text is open once the editor's first line holds dark pixels.
text=(405 84 120 36)
dark_text() {
    import -window "$window" "$ORVIK_SCREEN_WORK/.text.png" 2>/dev/null || return 1
    local share
    share=$(screen_region_share "$ORVIK_SCREEN_WORK/.text.png" "${text[@]}" "#000000" 40)
    awk -v s="$share" 'BEGIN { exit !(s > 0.01) }'
}
screen_poll 20 dark_text || screen_fail "gone.ov does not open"

rm gone.ov
# Out of the editor and back into its text.
screen_click "$window" "${console[@]}"
sleep 0.5
screen_click "$window" 700 250

question() {
    box=$(xdotool search --onlyvisible --name '^ORVIK 26\.1$' 2>/dev/null | grep -vx "$window" | head -1)
    [[ -n "$box" ]]
}
screen_poll 20 question || screen_fail "no question about the removed file"
screen_shot "$box" vanished_file_question
# No keeps the file open.
screen_key "$box" n
screen_poll 20 bash -c '! xdotool search --onlyvisible --name "^ORVIK 26\.1$" | grep -vxq '"$window" ||
    screen_fail "the question stays open"
[[ ! -e gone.ov ]] || screen_fail "gone.ov came back before the save"

screen_click "$window" 700 250
screen_key "$window" ctrl+s
screen_poll 20 test -e gone.ov || screen_fail "Ctrl+S did not write the removed file again"
screen_shot "$window" vanished_file_saved
printf 'g = 1;\nh = 2;\n' >"$ORVIK_SCREEN_WORK/expected"
screen_poll 20 cmp -s gone.ov "$ORVIK_SCREEN_WORK/expected" ||
    screen_fail "gone.ov holds $(od -c gone.ov | head -3)"

screen_key "$window" ctrl+q
screen_wait_exit "$ide" 30
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS"
exit 0
