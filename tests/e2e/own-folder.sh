#!/bin/sh
# The program file in the game folder, started from another folder, works on
# its own folder: the save lands there and nothing is written where it was
# started.
. "$(dirname "$0")/session.sh"
: >"$game/SoF2MP.exe"
cp "$PROGRAM" "$game/varnholt"
PROGRAM="$game/varnholt"
elsewhere="$work/elsewhere"
mkdir "$elsewhere"
start_display
launch "$elsewhere"
wait_for_main_window
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
[ -z "$(ls -A "$elsewhere")" ] || fail "written where it was started: $(ls -A "$elsewhere")"
quit_program
echo PASS
