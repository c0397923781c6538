#!/usr/bin/env bash
# The newcomer's tour (started/tour.cpp): orvik through its own start with a
# fresh home under a window manager, then started again with the same home.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"
program=$1
source "$(dirname "$0")/started.sh"
"$program" tour first || screen_fail "the tour"
"$program" tour again || screen_fail "the start after the tour"
