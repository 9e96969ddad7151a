#!/bin/sh
# Outside the game's folder, OK shows the message captioned "Varnholt" and
# writes nothing; Escape does not close the window; Alt+X shows the Exit
# message and ends the program.
. "$(dirname "$0")/wine-session.sh"
start_display
start_wine
start_program
keys Return
press_ok_on_box Varnholt
[ -z "$(ls -A "$game")" ] || fail "something was written outside the game folder: $(ls -A "$game")"
keys Escape
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || fail "Escape ended the program"
xdotool search --onlyvisible --name '^Varnholt$' >/dev/null 2>&1 || fail "Escape closed the window"
quit_program
echo PASS
