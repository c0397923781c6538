#!/usr/bin/env bash
# The editor page of the real IDE: "orvik --edit" opens two files as tabs,
# typed keys change the active one, Ctrl+S saves it, Ctrl+R runs it (its
# output reaches the console and its marker file), Ctrl+Q quits; the next
# start opens the same two files again with the same one active, which
# Ctrl+R runs once more.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

export HOME="$ORVIK_SCREEN_WORK/home" XDG_CONFIG_HOME="$ORVIK_SCREEN_WORK/home/.config"
export TMPDIR="$ORVIK_SCREEN_WORK/tmp"
work="$ORVIK_SCREEN_WORK/work"
rm -rf "$HOME" "$TMPDIR" "$work"
mkdir -p "$HOME/orvik26" "$TMPDIR" "$work"
cd "$work" || exit 1
settings="$XDG_CONFIG_HOME/Tavmor Systems, Inc./ORVIK.conf"

# Each program writes a marker file: what ran shows without reading the
# screen.
for name in first second; do
    cat >"$name.oss" <<PROG
f = "$work/$name.txt";
output file = ^f reset;
print "$name ran";
output off;
print "console says $name";
PROG
done

screen_start ide "$ORVIK_BIN_DIR/orvik" --edit first.oss second.oss
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1")
# The share of dark pixels (below half brightness) in a rectangle of a
# picture: source text and console output are dark on white; the empty
# page's grey text is not.
dark_share() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -alpha off -colorspace gray -threshold 50% \
        -negate -format '%[fx:mean]' info:
}
expect_dark() {
    local share
    share=$(dark_share "$@")
    awk -v s="$share" -v f="$6" -v g="$7" 'BEGIN { exit !(s >= f && s <= g) }' ||
        screen_fail "$(basename "$1"): $share of ${4}x${5}+${2}+${3} is dark, expected $6 to $7"
}
# Source text in the editor's view, right of the docks and below the tabs.
# A window mapped before its first paint is black: text is a small share of
# dark pixels, never most of them.
text_shown() {
    import -window "$1" "$ORVIK_SCREEN_WORK/probe.png"
    awk -v s="$(dark_share "$ORVIK_SCREEN_WORK/probe.png" 384 86 300 60)" 'BEGIN { exit !(s >= 0.02 && s <= 0.5) }'
}
screen_poll 20 text_shown "$window" || screen_fail "the editor page shows no source text"
screen_shot "$window" editorpage_two_files

# The caret is in the active document, second.oss: a new first line typed,
# then saved with Ctrl+S.
screen_key "$window" ctrl+Home x space equal space 4 2 semicolon Return
screen_key "$window" ctrl+s
screen_poll 10 grep -q "^x = 42;" second.oss || screen_fail "second.oss begins: $(head -1 second.oss)"
screen_shot "$window" editorpage_saved

screen_key "$window" ctrl+r
screen_poll 20 test -s second.txt || screen_fail "Ctrl+R did not run second.oss"
grep -q "second ran" second.txt || screen_fail "second.txt holds: $(cat second.txt)"
[[ -e first.txt ]] && screen_fail "Ctrl+R ran first.oss too"
# The engine writes the file before the console paints the lines: the
# shot waits for them.
console_printed() {
    import -window "$1" "$ORVIK_SCREEN_WORK/probe.png"
    awk -v s="$(dark_share "$ORVIK_SCREEN_WORK/probe.png" 364 622 250 36)" 'BEGIN { exit !(s >= 0.02 && s <= 0.5) }'
}
screen_poll 20 console_printed "$window" || true
screen_shot "$window" editorpage_ran
# The console in the page's Command Window dock prints the program's
# lines below the run command (dark text where it was blank before).
expect_dark "$ORVIK_SCREENS_DIR/editorpage_saved.png" 364 622 250 36 0 0.002
expect_dark "$ORVIK_SCREENS_DIR/editorpage_ran.png" 364 622 250 36 0.02 0.3

screen_key "$window" ctrl+q
screen_wait_exit "$ide" 30
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
grep -q "ActiveFileName=$work/second.oss" "$settings" ||
    screen_fail "the active file in the settings: $(grep ActiveFileName "$settings" || true)"
grep -q "OpenFileList=" "$settings" || screen_fail "no open-file list in the settings"

# The next start restores both tabs, second.oss active: Ctrl+R runs it.
rm -f second.txt
screen_start again "$ORVIK_BIN_DIR/orvik"
again=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1")
# The IDE comes back in the Edit mode it was left in; the restore runs
# 100 ms after the page is made.
grep -q "NavId=Edit" "$settings" || screen_fail "the mode in the settings: $(grep NavId "$settings" || true)"
screen_poll 20 text_shown "$window" || screen_fail "the restarted IDE shows no source text"
screen_shot "$window" editorpage_restored
screen_key "$window" ctrl+r
screen_poll 20 test -s second.txt || screen_fail "after the restart Ctrl+R ran nothing"
grep -q "second ran" second.txt || screen_fail "second.txt holds: $(cat second.txt)"
screen_key "$window" ctrl+q
screen_wait_exit "$again" 30
exit 0
