#!/bin/sh
# A menu rewritten by another program while the window is open is not saved
# over at once: OK asks, Escape leaves the other program's menu as it is, and
# Replace then saves the window's lists over it. The other menu is this
# program's own, so no copy is kept.
. "$(dirname "$0")/wine-session.sh"
: >"$game/SoF2MP.exe"
mkdir -p "$(dirname "$menu")"
cp "$FIXTURES/default.menu" "$menu"
start_display
start_wine
start_program
cp "$FIXTURES/default-all-chosen.menu" "$menu"
keys Return
wait_for_box Varnholt
keys Escape
wait_until_box_closed
same_bytes "$FIXTURES/default-all-chosen.menu" "$menu"
keys Return
wait_for_box Varnholt
keys alt+r
wait_until_box_closed
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
only_the_menu_in "$(dirname "$menu")"
quit_program
echo PASS
