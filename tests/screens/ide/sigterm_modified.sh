#!/usr/bin/env bash
# SIGTERM to the IDE while a document holds unsaved text goes the way of
# Exit: the question "'FILE' has been modified. Do you want to save your
# changes?" comes up and the IDE waits for it, the file untouched; Cancel
# keeps the IDE and the text; a SIGTERM while Exit's own question is open
# leaves that question to be answered; a later SIGTERM asks again, and
# Save writes what was typed before the IDE ends with status 0.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

screen_fresh_home
export XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
cd "$HOME/orvik26"
printf 'print "hello";\n' >prog.ov
screen_start orvik "$ORVIK_BIN_DIR/orvik" --edit prog.ov
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1" 60)
screen_wait_region "$window" 0 0 300 18 "#000000" 60 0.01
sleep 2
screen_click "$window" 700 200
xdotool type --delay 10 'x = 42;'
sleep 1

# question_open: the box over the main window, found by its text's place:
# the IDE still runs and a second top-level window of it is mapped.
question_open() {
    [[ $(xdotool search --onlyvisible --pid "$ide" --name 'ORVIK 26.1' 2>/dev/null | wc -l) -ge 2 ]]
}

kill -TERM "$ide"
screen_poll 20 question_open || screen_fail "SIGTERM with unsaved text brought up no question"
question=$(xdotool search --onlyvisible --pid "$ide" --name 'ORVIK 26.1' | grep -vx "$window" | head -1)
screen_shot "$question" sigterm_modified_question
# The box's text and its three buttons: dark text on the light box.
screen_expect_region "$ORVIK_SCREENS_DIR/sigterm_modified_question.png" 0 0 60 60 "#efefef" 8 0.3
[[ "$(cat prog.ov)" == 'print "hello";' ]] || screen_fail "prog.ov changed before an answer: $(cat prog.ov)"
screen_ended "$ide" && screen_fail "the IDE ended without an answer to the question"

# Cancel: the IDE and the typed text stay.
xdotool key Escape
sleep 2
screen_ended "$ide" && screen_fail "the IDE ended after Cancel"
question_open && screen_fail "the question stayed after Cancel"

# A SIGTERM while Exit's question is open (Ctrl+Q) is part of that close:
# the question stays for an answer, the IDE and the text with it.
screen_click "$window" 700 200
screen_key "$window" ctrl+q
screen_poll 20 question_open || screen_fail "Ctrl+Q with unsaved text brought up no question"
kill -TERM "$ide"
sleep 3
screen_ended "$ide" && screen_fail "SIGTERM over Exit's question ended the IDE unanswered: $(cat prog.ov)"
question_open || screen_fail "SIGTERM over Exit's question took the question away"
xdotool key Escape
sleep 2
screen_ended "$ide" && screen_fail "the IDE ended after Cancel of Exit's question"

# A second SIGTERM asks again; Save (the focused button) writes the text and the IDE ends.
kill -TERM "$ide"
screen_poll 20 question_open || screen_fail "a second SIGTERM brought up no question"
xdotool key Return
screen_wait_exit "$ide" 30
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Save"
grep -q 'x = 42;' prog.ov || screen_fail "Save lost the typed text: $(cat prog.ov)"
exit 0
