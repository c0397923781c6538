#!/usr/bin/env bash
# A new user's first hour on a laptop screen (1280x800 at 100 dpi), with a
# fresh home and a folder of their own whose name holds a space: the IDE
# started as a person starts it, a program of that folder opened with
# File, Open (Ctrl+O) and run with the run button; it writes its result
# into the working folder (~/orvik26 at a first start) and plots a sine, which the Graphics page shows; the Help
# page shows its welcome text; Ctrl+Q ends the IDE with status 0.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"

screen_fresh_home
export XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
folder="$HOME/My Work"
mkdir -p "$folder"
cat >"$folder/first plot.ov" <<'PROGRAM'
x = seqa(0, 0.1, 63);
y = sin(x);
output file = result.txt reset;
print sumc(y);
output off;
plotXY(x, y);
PROGRAM
cd "$HOME"

screen_start orvik "$ORVIK_BIN_DIR/orvik"
ide=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1" 60)
# The main window at three quarters of the screen, the console's banner.
screen_expect_size "$window" 960 600
screen_wait_region "$window" 360 385 480 45 "#000000" 45 0.01
screen_shot "$window" new_user_start

screen_click "$window" 600 480
screen_key "$window" ctrl+o
dialog=$(screen_wait_window "Open File(s)" 20)
xdotool type --delay 10 "$folder/first plot.ov"
screen_key "$dialog" Return
# The program's text in the editor: dark and coloured characters on white.
screen_poll 20 screen_region_shown "$window" 405 85 300 80 "#ffffff" 10 0.6 ||
    screen_fail "the program did not open"
screen_shot "$window" new_user_program
share=$(screen_region_share "$ORVIK_SCREENS_DIR/new_user_program.png" 405 85 300 80 "#ffffff" 10)
awk -v s="$share" 'BEGIN { exit !(s < 0.97) }' || screen_fail "the editor shows no text ($share white)"

# The run button of the tool bar runs the program, named by its path with
# the space, in the working folder.
result="$HOME/orvik26/result.txt"
screen_click "$window" 309 37
screen_poll 30 test -s "$result" || screen_fail "the run wrote no result into the working folder"
sleep 2
# The sum of sin(0.1 k) for k = 0 .. 62 is -0.0069944923.
grep -q -- '-0.0069944923' "$result" || screen_fail "result.txt holds $(cat "$result")"
screen_poll 20 screen_region_shown "$window" 150 95 770 235 "#fc8d62" 12 0.004 ||
    screen_fail "the Graphics page shows no sine"
screen_shot "$window" new_user_plot
screen_expect_region "$ORVIK_SCREENS_DIR/new_user_plot.png" 150 95 770 235 "#fc8d62" 12 0.004

# The Help mode's tab: the welcome page, black text on white.
screen_click "$window" 38 425
screen_poll 30 screen_region_shown "$window" 390 75 330 35 "#000000" 30 0.1 ||
    screen_fail "the Help page shows no welcome heading"
screen_shot "$window" new_user_help
# The program block (#f4f4f4) of the welcome page holds its lines: right of
# the block's right edge, in the rows it spans, the page is white, with no
# text of a long line running on past the grey.
/usr/bin/python3 - "$ORVIK_SCREENS_DIR/new_user_help.png" <<'BLOCK' || screen_fail "$(basename "$ORVIK_SCREENS_DIR/new_user_help.png"): a code line runs past its grey box"
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
px, (w, h) = image.load(), image.size
# The rows holding a long grey run right of the navigation bar, and the
# right end of that run in each.
grey = lambda c: all(abs(v - 0xf4) <= 3 for v in c)
rows = {}
for y in range(h):
    run = [x for x in range(w // 3, w - 20) if grey(px[x, y])]
    if len(run) > 200:
        rows[y] = max(run)
if not rows:
    sys.exit("no grey program block on the page")
# The edge most rows share (a scroll bar's grey track runs further).
edges = sorted(rows.values())
right = max(set(edges), key=edges.count)
rows = {y: r for y, r in rows.items() if r == right}
# The viewer's own scroll bar stands at the window's right edge: the test
# stops some pixels before it.
spill = [(x, y) for y in rows for x in range(right + 1, w - 20) if max(px[x, y]) < 140]
print(f"program block rows {min(rows)}..{max(rows)}, right edge {right}, text right of it: {len(spill)} px")
sys.exit(1 if spill else 0)
BLOCK

screen_key "$window" ctrl+q
screen_wait_exit "$ide" 30
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
exit 0
