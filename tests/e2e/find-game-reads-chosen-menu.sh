#!/bin/sh
# Started from the desktop entry with nothing found: Cancel, then OK asks for
# the game folder. A folder chosen that holds a menu is read into the lists,
# not written over; the next OK saves what the lists show, and remembers the
# folder. With choices made in the window first, the player is asked, and
# Escape leaves that menu alone. Nothing but the program's settings is written.
. "$(dirname "$0")/session.sh"
HOME="$work/home"
export HOME
mkdir "$HOME"
: >"$game/SoF2MP.exe"
mkdir -p "$(dirname "$menu")"
cp "$FIXTURES/default-all-chosen.menu" "$menu"
elsewhere="$work/elsewhere"
mkdir "$elsewhere"
start_display

# The chooser keeps no history: the settings folder holds only the program's
# own file, and the home folder nothing but the empty state folder where saves
# take their turns.
no_traces() {
    written="$(cd "$XDG_CONFIG_HOME" && find . | sort | tr '\n' ' ')"
    [ "$written" = ". ./Varnholt ./Varnholt/Varnholt.conf " ] ||
        fail "the settings folder holds $written"
    home="$(cd "$HOME" && find . | sort | tr '\n' ' ')"
    [ "$home" = ". ./.local ./.local/state ./.local/state/varnholt " ] ||
        fail "the home folder holds $home"
}

launch "$elsewhere" --find-game
wait_for_chooser
keys Escape
wait_for_main_window
keys Return
choose "$game"
press_ok_on_box Varnholt # the lists now show the folder's menu
same_bytes "$FIXTURES/default-all-chosen.menu" "$menu"
[ ! -e "$settings" ] || fail "a folder was remembered before any save"
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default-all-chosen.menu" "$menu"
[ ! -e "$menu.bak" ] || fail "a copy was kept of a menu this program wrote"
quit_program
grep -qxF "GameFolder=$game" "$settings" || fail "the game folder was not remembered"
[ -z "$(ls -A "$elsewhere")" ] || fail "something was written in the working directory"
no_traces

# Choices first: the chosen folder's menu is not replaced without asking.
rm -r "$XDG_CONFIG_HOME"
launch "$elsewhere" --find-game
wait_for_chooser
keys Escape
wait_for_main_window
keys Tab Tab Tab Home Down # key 0: the second command
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Return
choose "$game"
wait_for_box Varnholt
keys Escape
wait_until_box_closed
same_bytes "$FIXTURES/default-all-chosen.menu" "$menu"
quit_program
[ ! -e "$settings" ] || fail "a cancelled question remembered the folder"

# A remembered folder that lost the game, started in the game folder: Cancel,
# and OK saves into the working directory, which is then remembered.
mkdir -p "$(dirname "$settings")"
printf '[General]\nGameFolder=%s\n' "$elsewhere" >"$settings"
launch "$game" --find-game
wait_for_chooser
keys Escape
wait_for_main_window
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default-all-chosen.menu" "$menu"
quit_program
grep -qxF "GameFolder=$game" "$settings" || fail "the working directory was not remembered"
no_traces
echo PASS
