#!/usr/bin/env bash
# The dock layout over a restart, as a person meets it: orvik through its own
# start with a fresh home under a window manager; the first run arranges the
# editor page's bottom strip and quits with Ctrl+Q, the second, with the same
# home, compares every mode's docks with what the first left (started/layout.cpp).
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"
program=$1
source "$(dirname "$0")/started.sh"
"$program" layout-arrange "$ORVIK_SCREEN_WORK/layout.txt" || screen_fail "the first run"
"$program" layout-check "$ORVIK_SCREEN_WORK/layout.txt" || screen_fail "the run after the restart"
