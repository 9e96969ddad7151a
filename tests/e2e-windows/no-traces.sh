#!/bin/sh
# Started to find the game, where there is none to find: the search, the folder
# chooser and a save leave nothing in the registry but the program's own key
# (no key of the toolkit's file dialog, no key of Steam's opened for writing).
. "$(dirname "$0")/wine-session.sh"
start_wine_session

(cd "$elsewhere" && exec wine "$PROGRAM" --find-game) >"$work/program.log" 2>&1 &
app_pid=$!
wait_for_window '^Choose the SoF2 game folder' "the folder chooser"
keys ctrl+a
xdotool type --delay 10 "$(windows_path "$game")"
keys Return
wait_for_main_window
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
quit_program
[ -z "$(ls -A "$elsewhere")" ] || fail "written where it was started: $(ls -A "$elsewhere")"

# The registry reaches its file once wine has ended.
wineserver -w
registry="$WINEPREFIX/user.reg"
grep -q '^\[Software\\\\Varnholt\\\\Varnholt\]' "$registry" ||
    fail "the game folder was not remembered in the registry"
traces="$(grep -E '^\[Software\\\\(QtProject|Valve)' "$registry" || true)"
[ -z "$traces" ] || fail "keys left in the registry: $traces"
echo PASS
