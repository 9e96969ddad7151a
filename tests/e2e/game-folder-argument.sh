#!/bin/sh
# A game folder named on the command line works as if the program were started
# there, whatever the working directory; a save remembers it for --find-game,
# also under a name beyond ASCII. A folder without the game opens the window
# and refuses the save, as a start outside the game's folder does.
. "$(dirname "$0")/session.sh"
: >"$game/SoF2MP.exe"
elsewhere="$work/elsewhere"
mkdir "$elsewhere"
start_display

# Relative to the working directory, with a trailing slash.
launch "$elsewhere" ../game/
wait_for_main_window
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
quit_program
[ -z "$(ls -A "$elsewhere")" ] || fail "something was written in the working directory"
grep -qxF "GameFolder=$game" "$settings" || fail "the game folder was not remembered"

unusual="$work/Spiele äöß 兵士 – ü"
mkdir "$unusual"
: >"$unusual/SoF2MP.exe"
launch "$elsewhere" "$unusual"
wait_for_main_window
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$unusual/base/mp/ui/ingame_radio.menu"
quit_program
# A new start finds it again, without asking.
rm "$unusual/base/mp/ui/ingame_radio.menu"
launch "$elsewhere" --find-game
wait_for_main_window
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$unusual/base/mp/ui/ingame_radio.menu"
quit_program

# Without the game's executable: the window opens, the save is refused, and
# nothing is written or remembered.
cp "$settings" "$work/settings.before"
mkdir "$work/no game"
launch "$elsewhere" "$work/no game"
wait_for_main_window
keys Return
press_ok_on_box Varnholt
quit_program
[ -z "$(ls -A "$work/no game")" ] || fail "something was written in the folder without the game"
cmp "$work/settings.before" "$settings" || fail "a refused save changed what is remembered"
[ -z "$(ls -A "$elsewhere")" ] || fail "something was written in the working directory"
echo PASS
