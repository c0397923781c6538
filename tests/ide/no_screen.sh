#!/usr/bin/env bash
# No screen: neither a reachable display nor QT_QPA_PLATFORM. The IDE writes
# one line and ends with status 1, never a Qt abort; torvik runs its program
# without graphs. Each case takes away the screen in another way.
set -u
orvik=$1 torvik=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'print 1+1;\n' >"$work/p.ov"
failed=0
check() {
    local what=$1
    shift
    # The cases: no DISPLAY; a DISPLAY no server answers; a platform that
    # does not exist.
    for env in "-u DISPLAY" "DISPLAY=:65000" "-u DISPLAY QT_QPA_PLATFORM=nosuchplatform"; do
        # shellcheck disable=SC2086
        env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY $env "$@" >"$work/out" 2>"$work/err"
        status=$?
        "$what" "$env" "$status" || failed=1
    done
}
ide_refuses() {
    local lines
    lines=$(wc -l <"$work/err")
    if [[ $2 != 1 || $lines != 1 ]] || ! grep -q '^orvik: cannot open a window: ' "$work/err"; then
        echo "orvik ($1): status $2, stderr:" >&2
        cat "$work/err" >&2
        return 1
    fi
}
torvik_runs() {
    if [[ $2 != 0 || "$(tr -d ' \n' <"$work/out")" != 2.0000000 ]] || grep -qi 'qt\.' "$work/err"; then
        echo "torvik ($1): status $2, output:" >&2
        cat "$work/out" "$work/err" >&2
        return 1
    fi
}
check ide_refuses "$orvik"
check torvik_runs "$torvik" -b "$work/p.ov"
exit $failed
