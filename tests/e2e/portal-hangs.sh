#!/bin/sh
# A desktop's portal that hangs never holds the player: at a --find-game start
# whose portal never takes the call, the program's own chooser opens; from the
# window, while a portal's picker is up (it took the call and never answers),
# Exit still ends the program, and the picker it asked for is closed.
. "$(dirname "$0")/session.sh"
empty_home
game_and_elsewhere
start_display
start_session_bus

start_portal() {
    rm -f "$work/portal.log"
    /usr/bin/python3 "$(dirname "$0")/stand_in_portal.py" "$work/portal.log" "$@" \
        >"$work/portal.out" 2>&1 &
    other_pids="$other_pids $!"
    for _ in $(seq 200); do
        grep -q ready "$work/portal.log" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "the stand-in portal did not start: $(cat "$work/portal.out")"
}

start_portal hang silent
launch "$elsewhere" --find-game
# The own chooser, once the portal has had its second; Escape leaves the
# program on the folder it was started in.
wait_for_chooser
grep -qF '"directory": true' "$work/portal.log" || fail "the portal was not asked"
keys Escape
wait_for_main_window
# OK asks for the game folder: the portal takes the call and shows nothing.
keys Return
for _ in $(seq 200); do
    [ "$(grep -c '"directory"' "$work/portal.log")" -eq 2 ] && break
    sleep 0.05
done
[ "$(grep -c '"directory"' "$work/portal.log")" -eq 2 ] || fail "OK did not ask the portal"
xdotool windowfocus --sync "$main_window"
quit_program
grep -qF '"closed"' "$work/portal.log" || fail "the picker was not closed: $(cat "$work/portal.log")"
echo PASS
