#!/bin/sh
# First start in a game folder without a menu: Enter saves the default menu.
. "$(dirname "$0")/session.sh"
: >"$game/SoF2MP.exe"
start_display
start_program
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
ls "$game/base/mp/ui" | grep -qv '^ingame_radio.menu$' && fail "stray files beside the menu"
quit_program
echo PASS
