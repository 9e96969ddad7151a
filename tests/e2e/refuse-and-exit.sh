#!/bin/sh
# Outside the game's folder, OK refuses and writes nothing; Escape does not close
# the window; Alt+X shows the Exit message and ends the program.
. "$(dirname "$0")/session.sh"
start_display
start_program
keys Return
press_ok_on_box Varnholt
[ -z "$(ls -A "$game")" ] || fail "something was written outside the game folder"
keys Escape
sleep 0.3
kill -0 "$app_pid" 2>/dev/null || fail "Escape ended the program"
quit_program
echo PASS
