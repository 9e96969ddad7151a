#!/bin/sh
# First start in a game folder without a menu: Enter saves the default menu
# byte for byte; Alt+X shows the Exit message and the program ends after it.
# Usage: save-after-start.sh [GAME_PROGRAM]: the game's program file, by
# default SoF2MP.exe; Windows names are case-blind, so any letter case counts.
. "$(dirname "$0")/wine-session.sh"
: >"$game/${1:-SoF2MP.exe}"
start_display
start_wine
start_program
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
only_the_menu_in "$(dirname "$menu")"
quit_program
echo PASS
