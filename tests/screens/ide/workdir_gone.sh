#!/usr/bin/env bash
# The IDE as a person starts it, with a scratch home, on a screen of
# ORVIK_SCREEN_DPI dots per inch: two working directories set by typed
# commands, the older one removed behind the IDE's back and then chosen in
# the working-directory box of the tool bar. The IDE says it cannot go
# there in a message box titled with its own title, and afterwards the box
# shows the directory that is still current, as it did before the choice;
# the settings written at the end name that directory and keep the list.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

dpi=${ORVIK_SCREEN_DPI:-96}
export HOME="$ORVIK_SCREEN_WORK/home" XDG_CONFIG_HOME="$ORVIK_SCREEN_WORK/home/.config"
export TMPDIR="$ORVIK_SCREEN_WORK/tmp"
rm -rf "$HOME" "$TMPDIR"
mkdir -p "$HOME/orvik26" "$HOME/w/first" "$HOME/w/second" "$TMPDIR"

# Where the console's input line and the working-directory box lie in the
# 1200x750 window, by the screen's resolution: the box's picture is taken
# from its left edge to the window's right edge, since the box is as wide
# as its longest directory.
case $dpi in
    144) console=(800 636) box=(600 36 600 22) ;;
    *) console=(700 640) box=(440 28 760 18) ;;
esac

screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1")
screen_expect_size "$window" 1200 750
sleep 3
type_command() {
    screen_click "$window" "${console[@]}"
    xdotool type --delay 10 "$1"
    screen_key "$window" Return
    sleep 1
}
type_command "changedir(\"$HOME/w/first\");"
type_command "changedir(\"$HOME/w/second\");"
rmdir "$HOME/w/first"

# The box with the current directory, once its list has been opened and
# closed again (the box keeps the keyboard focus from then on).
screen_click "$window" $((box[0] + 60)) $((box[1] + box[3] / 2))
sleep 0.5
xdotool key Escape
sleep 0.5
screen_shot "$window" "workdir_gone_before_dpi$dpi"
before="$ORVIK_SCREENS_DIR/workdir_gone_before_dpi$dpi.png"

# The list opened again, its second item (the removed directory) chosen.
screen_click "$window" $((box[0] + 60)) $((box[1] + box[3] / 2))
sleep 0.5
xdotool key Down Return
message_shown() {
    local id
    for id in $(xdotool search --onlyvisible --name '^ORVIK 26\.1$' 2>/dev/null); do
        [[ $id != "$window" ]] && message=$id && return 0
    done
    return 1
}
screen_poll 10 message_shown || screen_fail "no message box for the removed directory"
screen_shot "$message" "workdir_gone_message_dpi$dpi"
screen_key "$message" Return
screen_poll 10 bash -c "! xdotool getwindowname $message >/dev/null 2>&1" ||
    screen_fail "the message box stays"
sleep 0.5
screen_shot "$window" "workdir_gone_after_dpi$dpi"
after="$ORVIK_SCREENS_DIR/workdir_gone_after_dpi$dpi.png"

# The box's picture is the one it had before the choice.
region="${box[2]}x${box[3]}+${box[0]}+${box[1]}"
convert "$before" -crop "$region" +repage "$ORVIK_SCREEN_WORK/box_before.png"
convert "$after" -crop "$region" +repage "$ORVIK_SCREEN_WORK/box_after.png"
screen_expect_like "$ORVIK_SCREEN_WORK/box_after.png" "$ORVIK_SCREEN_WORK/box_before.png" 5 0

screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20 || screen_fail "orvik did not end"
conf=$(find "$XDG_CONFIG_HOME" -name '*.conf' | head -1)
[[ -n $conf ]] || screen_fail "no settings written"
grep -qxF "x64\\Main\\CurrentWorkDir=$HOME/w/second" "$conf" ||
    screen_fail "stored working directory: $(grep 'CurrentWorkDir' "$conf")"
grep -qxF "x64\\Main\\WorkDirList=$HOME/w/second, $HOME/w/first, $HOME/orvik26" "$conf" ||
    screen_fail "stored directory list: $(grep 'WorkDirList' "$conf")"
