#!/bin/sh
# varnholt.exe in the game folder, started from another folder (a shortcut's
# "Start in", a command prompt elsewhere), works on its own folder: the save
# lands there and nothing is written where it was started.
. "$(dirname "$0")/wine-session.sh"
cp "$PROGRAM" "$game/varnholt.exe"
PROGRAM="$game/varnholt.exe"
start_wine_session
start_program "$elsewhere"
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
[ -z "$(ls -A "$elsewhere")" ] || fail "written where it was started: $(ls -A "$elsewhere")"
quit_program
echo PASS
