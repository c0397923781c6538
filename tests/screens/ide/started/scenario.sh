#!/usr/bin/env bash
# One scenario of orvik started through its own start (started/main.cpp),
# with a fresh home under a window manager: scenario.sh PROGRAM SCENARIO [ARG].
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"
program=$1
shift
source "$(dirname "$0")/started.sh"
"$program" "$@" || screen_fail "the scenario $1"
