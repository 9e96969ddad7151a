#!/bin/sh
# The desktop entry's command (PROGRAM), started in the home folder as a desktop
# menu does, with the game folder remembered from an earlier save: the window
# opens on that folder without asking, and OK saves into it.
. "$(dirname "$0")/session.sh"
: >"$game/SoF2MP.exe"
home="$work/home"
mkdir "$home"
# As a save of an earlier start left it.
mkdir -p "$(dirname "$settings")"
printf '[General]\nGameFolder=%s\n' "$game" >"$settings"
start_display
launch "$home"
wait_for_main_window
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
quit_program
[ -z "$(ls -A "$home")" ] || fail "something was written in the home folder"
echo PASS
