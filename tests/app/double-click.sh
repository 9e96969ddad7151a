#!/bin/sh
# The program started in its own folder, as a file manager's double click
# starts it. Inside the game folder, in the folder its package unpacks into,
# it works on the game folder above without a word. Anywhere else it refuses
# as the design does, then finds the game as --find-game does: here nothing
# is found, so the chooser opens, and the folder chosen is saved into and
# remembered.
. "$(dirname "$0")/../e2e/session.sh"
empty_home
: >"$game/SoF2MP.exe"

# Copies the program with a package's list of its files into the folder $1.
unpack() {
    mkdir -p "$1"
    cp "$PROGRAM" "$1/varnholt"
    printf 'varnholt\nVarnholt-FILES.txt\n' >"$1/Varnholt-FILES.txt"
}

start_display
inside="$game/varnholt-$VERSION-linux-x86_64"
unpack "$inside"
program="$PROGRAM"
PROGRAM="$inside/varnholt"
launch "$inside"
wait_for_main_window
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
quit_program
[ ! -e "$XDG_CONFIG_HOME" ] || fail "a double click in the game folder wrote settings"
[ "$(ls "$inside")" = "$(printf 'Varnholt-FILES.txt\nvarnholt')" ] ||
    fail "written beside the program: $(ls "$inside")"

rm "$menu"
downloads="$HOME/Downloads/varnholt-$VERSION-linux-x86_64"
PROGRAM="$program"
unpack "$downloads"
PROGRAM="$downloads/varnholt"
launch "$downloads"
# The refusal comes before the main window exists: were this the window,
# Return would press OK and no chooser would follow.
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
[ "$(ls "$downloads")" = "$(printf 'Varnholt-FILES.txt\nvarnholt')" ] ||
    fail "written beside the program: $(ls "$downloads")"

# Told to find the game, it finds it without the refusal, in its own folder too.
rm -r "$XDG_CONFIG_HOME"
launch "$downloads" --find-game
wait_for_chooser
keys Escape
wait_for_main_window
quit_program

# Started elsewhere, where the player chose to be, it keeps the design's way:
# the window opens and OK refuses.
rm "$menu"
launch "$HOME"
wait_for_main_window
keys Return
press_ok_on_box Varnholt
quit_program
[ ! -e "$menu" ] || fail "a start outside its own folder saved into the game folder"
echo PASS
