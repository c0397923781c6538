#!/usr/bin/env bash
# Bookmarks of a new document (started/marks.cpp): orvik through its own
# start with a fresh home under a window manager, then started again with
# the same home.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"
program=$1
source "$(dirname "$0")/started.sh"
"$program" marks first || screen_fail "the marks of a new document"
"$program" marks again || screen_fail "the marks after the restart"
