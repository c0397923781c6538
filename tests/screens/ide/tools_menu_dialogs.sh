#!/usr/bin/env bash
# The Tools menu's installation entries as a person meets them on a fresh
# home without conda: Alt+T then I (Install Application) opens the wizard
# "ORVIK Application Installation" at its introduction, which Escape
# closes; Alt+T, Down, Down, Return (Package Manager) opens "Installed
# Packages" with the conda installer over it, and Cancel in the installer
# leaves the package list open.
source "$ORVIK_SCREEN_LIB"
source "$(dirname "$0")/fresh_start.sh"

screen_key "$window" alt+t i
wizard=$(screen_wait_window "ORVIK Application Installation")
screen_shot "$wizard" tools_install_application
png="$ORVIK_SCREENS_DIR/tools_install_application.png"
# The introduction page: its text in dark letters on the light page.
read -r width height < <(screen_size "$wizard")
screen_expect_region "$png" 0 0 "$width" "$height" "#000000" 40 0.002
screen_key "$wizard" Escape
screen_poll 10 bash -c '! xdotool search --onlyvisible --name "^ORVIK Application Installation$" >/dev/null' ||
    screen_fail "Escape leaves the installation wizard open"

screen_key "$window" alt+t Down Down Return
screen_wait_window "Installed Packages" >/dev/null
installer=$(screen_wait_window "Install Package Manager")
screen_shot "$installer" tools_conda_installer
# The installer's "&Cancel", by its key.
screen_key "$installer" alt+c
screen_poll 10 bash -c '! xdotool search --onlyvisible --name "^Install Package Manager$" >/dev/null' ||
    screen_fail "Cancel leaves the conda installer open"
list=$(screen_wait_window "Installed Packages" 5)
screen_shot "$list" tools_installed_packages
png="$ORVIK_SCREENS_DIR/tools_installed_packages.png"
# The list stays, its column headers in dark text below the search line.
read -r width height < <(screen_size "$list")
screen_expect_region "$png" 0 40 "$width" 30 "#000000" 40 0.002
screen_key "$list" Escape
screen_poll 10 bash -c '! xdotool search --onlyvisible --name "^Installed Packages$" >/dev/null' ||
    screen_fail "Escape leaves Installed Packages open"

screen_click "$window" 800 610
screen_key "$window" ctrl+q
screen_wait_exit "$ide" 20
[[ $SCREEN_STATUS == 0 ]] || screen_fail "orvik ended with status $SCREEN_STATUS after Ctrl+Q"
