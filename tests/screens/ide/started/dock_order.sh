#!/usr/bin/env bash
# The docks in another order (dockOrder in started/docks.cpp): orvik through
# its own start with a fresh home under a window manager, then started again
# twice with the same home.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"
program=$1
source "$(dirname "$0")/started.sh"
"$program" dock-order first || screen_fail "the Bookmarks and the Profiler"
"$program" dock-order again || screen_fail "the Source Browser after the restart"
"$program" dock-order last || screen_fail "the start after the Source Browser"
