#!/bin/sh
# Windows names are case-blind: the game's program in another letter case
# still marks the game folder.
. "$(dirname "$0")/wine-session.sh"
: >"$game/sof2mp.EXE"
start_display
start_wine
start_program
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
quit_program
echo PASS
