#!/usr/bin/env bash
# The room the docks leave for the work (started/docks.cpp): orvik through
# its own start with a fresh home under a window manager, then started again
# with the same home.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"
program=$1
source "$(dirname "$0")/started.sh"
"$program" docks first || screen_fail "the docks"
"$program" docks again || screen_fail "the start after the docks"
