#!/bin/sh
# Every key's command chosen with the keyboard alone, following the focus
# order: OK, the two options, then the lists from key 0 up to key 1.
. "$(dirname "$0")/session.sh"
: >"$game/SoF2MP.exe"
start_display
start_program

# Catalogue positions for keys 1..9 and 0.
positions="1 17 12 21 19 6 3 18 11 8"
choose_positions "$positions"
keys Tab Tab Return # past Exit back to OK
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default-all-chosen.menu" "$menu"
quit_program
echo PASS
