#!/bin/sh
# With the desktop's file chooser portal on the session bus (a stand-in of
# the test's own), --find-game with nothing found asks the portal for a folder:
# a folder without the game is refused as in the program's own chooser and the
# portal is asked again, the game folder then chosen is worked on and
# remembered; the portal was asked for a folder, with the program's title,
# starting in the home folder. Cancel in the portal leaves the program on the
# folder it was started in, as Cancel in the own chooser does, and OK there
# asks the portal again, over the window.
. "$(dirname "$0")/session.sh"
empty_home
game_and_elsewhere
start_display
start_session_bus

start_portal() {
    rm -f "$work/portal.log"
    /usr/bin/python3 "$(dirname "$0")/stand_in_portal.py" "$work/portal.log" "$@" \
        >"$work/portal.out" 2>&1 &
    portal_pid=$!
    other_pids="$other_pids $portal_pid"
    for _ in $(seq 200); do
        grep -q ready "$work/portal.log" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "the stand-in portal did not start: $(cat "$work/portal.out")"
}

start_portal "$elsewhere" "$game"
launch "$elsewhere" --find-game
main_window=""
wait_for_box Varnholt
keys Return
wait_for_main_window
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
quit_program
grep -qxF "GameFolder=$game" "$settings" || fail "the chosen folder was not remembered"
calls="$(grep -c '"directory"' "$work/portal.log")"
[ "$calls" -eq 2 ] || fail "the portal was asked $calls times: $(cat "$work/portal.log")"
grep '"directory"' "$work/portal.log" | while read -r call; do
    echo "$call" | grep -qF '"directory": true' || fail "no folder asked for: $call"
    echo "$call" | grep -qF '"title": "Choose the SoF2 game folder (the one holding SoF2MP.exe)' ||
        fail "not the program's title: $call"
    echo "$call" | grep -qF '"has_token": true' || fail "no handle token: $call"
    # Before the window exists the chooser has no parent.
    echo "$call" | grep -qF '"parent": ""' || fail "a parent window named: $call"
done
# The second picker says why the first folder was refused.
grep '"directory"' "$work/portal.log" | sed -n 2p |
    grep -qF "\"title\": \"Choose the SoF2 game folder (the one holding SoF2MP.exe): $elsewhere does not hold SoF2MP.exe.\"" ||
    fail "the refusal is not in the second picker: $(cat "$work/portal.log")"
grep '"directory"' "$work/portal.log" | head -n 1 | grep -qF "\"current_folder\": \"$HOME\"" ||
    fail "the portal did not start in the home folder: $(cat "$work/portal.log")"
# Again inside the folder refused, as the program's own chooser does.
grep '"directory"' "$work/portal.log" | tail -n 1 | grep -qF "\"current_folder\": \"$elsewhere\"" ||
    fail "the portal was not asked again in the folder refused: $(cat "$work/portal.log")"
kill "$portal_pid"

# Cancel: the window opens on the working directory, which holds no game; OK
# then asks the portal again, over the window, and saves where it answers.
rm -r "$XDG_CONFIG_HOME" "$menu"
start_portal cancel "$game"
launch "$elsewhere" --find-game
wait_for_main_window
grep -qF '"directory": true' "$work/portal.log" || fail "the portal was not asked"
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
quit_program
grep '"directory"' "$work/portal.log" | tail -n 1 |
    grep -qF "\"parent\": \"x11:$(printf %x "$main_window")\"" ||
    fail "the window was not named as the parent: $(cat "$work/portal.log")"
[ -z "$(ls -A "$elsewhere")" ] || fail "something was written in the working directory"
kill "$portal_pid"

# The remembered folder has lost the game: the portal, which has no other
# place for the reason, is told it after the title.
rm "$game/SoF2MP.exe"
start_portal cancel
launch "$elsewhere" --find-game
wait_for_main_window
quit_program
grep -F '"directory"' "$work/portal.log" |
    grep -qF "\"title\": \"Choose the SoF2 game folder (the one holding SoF2MP.exe): The game folder $game no longer holds SoF2MP.exe\"" ||
    fail "the portal was not told why it is asked: $(cat "$work/portal.log")"
echo PASS
