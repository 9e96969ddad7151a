#!/bin/sh
# Prints every shared library the portable folder's program (in FOLDER) has
# loaded once its window is open on this machine, by its path; then ends it as
# a player does.
PROGRAM="$FOLDER/varnholt"
. "$(dirname "$0")/../e2e/session.sh"
: >"$game/SoF2MP.exe"
start_display
start_program
awk '$6 ~ /\.so(\.[0-9]+)*$/ { print $6 }' "/proc/$app_pid/maps" | sort -u
quit_program
