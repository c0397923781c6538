#!/usr/bin/env bash
# The IDE as the system ends it: SIGTERM closes it as its Exit does (status
# 0), and its socket, its lock file and the instance table's files are gone;
# a second start then works. An instance killed outright (SIGKILL) leaves its
# socket and lock file behind, and the next start removes them; that one
# ends by SIGTERM with a dialog open.
source "${ORVIK_SCREEN_LIB:?the screen tests run through ctest}"
source "$(dirname "$0")/fresh_start.sh"

# The files an instance keeps in the runtime folder while it runs; none of
# them is ever in the temporary folder.
instance_files() {
    (cd "$XDG_RUNTIME_DIR" && ls -d qtsingleapp-* qipc_* 2>/dev/null) || true
    (cd "$TMPDIR" && ls -d qtsingleapp-* qipc_* 2>/dev/null) || true
}
peer_files() { (cd "$XDG_RUNTIME_DIR" && ls -d qtsingleapp-ORVIK-*-lockfile 2>/dev/null) || true; }
[[ -z "$( (cd "$TMPDIR" && ls -d qtsingleapp-* qipc_* 2>/dev/null) )" ]] ||
    screen_fail "instance files in the temporary folder: $(instance_files)"

[[ $(peer_files | wc -l) == 1 ]] || screen_fail "no lock file of the running IDE: $(instance_files)"
lock=$(peer_files)
[[ -S "$XDG_RUNTIME_DIR/${lock%-lockfile}" ]] || screen_fail "no socket of the running IDE: $(instance_files)"

kill -TERM "$ide"
screen_wait_exit "$ide" 30
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after SIGTERM"
[[ -z "$(instance_files)" ]] || screen_fail "SIGTERM left $(instance_files | tr '\n' ' ')"

# A second start works, and so does the Exit command after it.
screen_start orvik2 "$ORVIK_BIN_DIR/orvik"
second=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1" 60)
screen_wait_region "$window" 360 535 480 45 "#000000" 45 0.01
[[ $(peer_files | wc -l) == 1 ]] || screen_fail "the second start serves no socket: $(instance_files)"
stale=$(peer_files)

# Killed outright, it leaves its files; the next start takes them over.
kill -KILL "$second"
screen_wait_exit "$second" 20
[[ -e "$XDG_RUNTIME_DIR/$stale" && -S "$XDG_RUNTIME_DIR/${stale%-lockfile}" ]] ||
    screen_fail "SIGKILL left no lock file and socket to take over: $(instance_files)"
screen_start orvik3 "$ORVIK_BIN_DIR/orvik"
third=$SCREEN_PID
window=$(screen_wait_window "ORVIK 26.1" 60)
screen_wait_region "$window" 360 535 480 45 "#000000" 45 0.01
[[ ! -e "$XDG_RUNTIME_DIR/$stale" && ! -e "$XDG_RUNTIME_DIR/${stale%-lockfile}" ]] ||
    screen_fail "the next start left the killed instance's $stale: $(instance_files)"
[[ $(peer_files | wc -l) == 1 ]] || screen_fail "the third start serves no socket: $(instance_files)"

# With a dialog open (Tools, Install Application), SIGTERM ends it too.
screen_key "$window" alt+t i
screen_wait_window "ORVIK Application Installation" >/dev/null
kill -TERM "$third"
screen_wait_exit "$third" 30
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after SIGTERM"
[[ -z "$(instance_files)" ]] || screen_fail "SIGTERM over a dialog left $(instance_files | tr '\n' ' ')"
