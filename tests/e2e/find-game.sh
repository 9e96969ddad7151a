#!/bin/sh
# Started as the desktop entry does: the first start asks for the game folder
# and refuses one without the game; the save remembers it and the next start
# goes straight there. Cancel leaves the working directory, whose save is then
# remembered. A plain start ignores what is remembered.
. "$(dirname "$0")/session.sh"
# Nothing is found, so the chooser opens.
empty_home
game_and_elsewhere
start_display

launch "$elsewhere" --find-game
choose "$elsewhere"
# The refusal comes before the main window exists.
main_window=""
wait_for_box Varnholt
keys Return
choose "$game"
wait_for_main_window
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
quit_program
grep -qxF "GameFolder=$game" "$settings" || fail "the game folder was not remembered"
[ -z "$(ls -A "$elsewhere")" ] || fail "something was written in the working directory"
# A chooser journey and a save leave nothing in the home folder and the
# settings folder but the program's own settings, and the empty state folder
# where saves take their turns.
left="$(find "$HOME" "$XDG_CONFIG_HOME" -mindepth 1 ! -type d
    find "$HOME" -mindepth 1 -type d ! -path "$HOME/.local" ! -path "$HOME/.local/state" \
        ! -path "$HOME/.local/state/varnholt")"
[ "$left" = "$settings" ] || fail "more than the settings file was left: $left"

# The next start goes straight to the window and saves into the game folder.
rm "$menu"
launch "$elsewhere" --find-game
wait_for_main_window
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
quit_program

# A plain start elsewhere refuses the save, as without anything remembered.
cp "$settings" "$work/settings.before"
rm "$menu"
launch "$elsewhere"
wait_for_main_window
keys Return
press_ok_on_box Varnholt
quit_program
[ ! -e "$menu" ] || fail "a plain start saved into the remembered folder"
cmp "$work/settings.before" "$settings" || fail "a plain start changed what is remembered"

# Nothing remembered, started in the game folder: Cancel keeps the working
# directory, which the save then remembers.
rm -r "$XDG_CONFIG_HOME"
launch "$game" --find-game
wait_for_chooser
keys Escape
wait_for_main_window
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
quit_program
grep -qxF "GameFolder=$game" "$settings" || fail "the working directory was not remembered"
echo PASS
