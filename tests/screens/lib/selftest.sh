#!/usr/bin/env bash
# The picture checks of screen.sh on pictures made here with ImageMagick: a
# check that passes on a wrong picture would let every screen test pass.
# Runs without an X server.
export ORVIK_SCREEN_WORK=$(mktemp -d) ORVIK_SCREENS_DIR=$ORVIK_SCREEN_WORK
source "$(dirname "$0")/screen.sh"
trap 'rm -rf "$ORVIK_SCREEN_WORK"' EXIT
w=$ORVIK_SCREEN_WORK
# 100x50: the left half #336699, the right half white, one red pixel at (75, 25).
convert -size 50x50 xc:'#336699' -size 50x50 xc:white +append \
    -fill red -draw 'point 75,25' "$w/picture.png"
convert -size 100x50 xc:white "$w/white.png"

failed=0
# expect PASS|FAIL CHECK ARGS...: runs the check in a subshell (a failing
# check exits) and compares the outcome.
expect() {
    local want=$1
    shift
    if ("$@") >/dev/null 2>&1; then got=PASS; else got=FAIL; fi
    if [[ $got != "$want" ]]; then
        echo "$* gave $got, expected $want" >&2
        failed=1
    fi
}
expect PASS screen_expect_pixel "$w/picture.png" 10 10 "#336699"
expect PASS screen_expect_pixel "$w/picture.png" 10 10 "#346598" 2
expect FAIL screen_expect_pixel "$w/picture.png" 10 10 "#346598" 0
expect PASS screen_expect_pixel "$w/picture.png" 75 25 "#FF0000"
expect FAIL screen_expect_pixel "$w/picture.png" 60 10 "#336699" 10
expect PASS screen_expect_region "$w/picture.png" 0 0 50 50 "#336699" 0 1
expect FAIL screen_expect_region "$w/picture.png" 0 0 51 50 "#336699" 0 1
expect PASS screen_expect_region "$w/picture.png" 50 0 50 50 "#FFFFFF" 0 0.999
expect FAIL screen_expect_region "$w/picture.png" 50 0 50 50 "#FFFFFF" 0 1
# A black (or white) target counts only its own pixels: a white picture holds
# no black, and a black picture no white.
convert -size 100x50 xc:black "$w/black.png"
expect FAIL screen_expect_region "$w/white.png" 0 0 100 50 "#000000" 40 0.01
expect PASS screen_expect_region "$w/black.png" 0 0 100 50 "#000000" 0 1
expect FAIL screen_expect_region "$w/black.png" 0 0 100 50 "#FFFFFF" 40 0.01
expect FAIL screen_expect_region "$w/picture.png" 0 0 50 50 "#000000" 10 0.01
expect PASS screen_expect_like "$w/picture.png" "$w/picture.png" 0 0
# 2500 blue pixels and the red one differ from white.
expect PASS screen_expect_like "$w/picture.png" "$w/white.png" 5 2501
expect FAIL screen_expect_like "$w/picture.png" "$w/white.png" 5 2500
expect FAIL screen_expect_like "$w/picture.png" "$w/missing.png" 5 100000
exit $failed
