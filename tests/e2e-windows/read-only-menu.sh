#!/bin/sh
# A menu without write bits, which wine shows as the read-only attribute, is
# refused and left as it was. Saving it would change it: the menu has a panel
# and the transparency option starts on.
. "$(dirname "$0")/wine-session.sh"
: >"$game/SoF2MP.exe"
mkdir -p "$(dirname "$menu")"
cp "$FIXTURES/voice-manager-panel.menu" "$menu"
chmod a-w "$menu"
start_display
start_wine
start_program
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/voice-manager-panel.menu" "$menu"
[ "$(stat -c %a "$menu")" = 444 ] || fail "the menu's permissions changed to $(stat -c %a "$menu")"
only_the_menu_in "$(dirname "$menu")"
quit_program
echo PASS
