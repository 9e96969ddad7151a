#!/bin/sh
# A game folder whose menu path is longer than 260 characters: the menu is
# restored and saved back, with varnholt.exe in that folder.
. "$(dirname "$0")/wine-session.sh"
deep="$game"
while [ "${#deep}" -lt 300 ]; do
    deep="$deep/$(printf 'x%.0s' $(seq 40))"
done
mkdir -p "$deep/base/mp/ui"
game="$deep"
menu="$game/base/mp/ui/ingame_radio.menu"
: >"$game/SoF2MP.exe"
cp "$FIXTURES/voice-manager-panel.menu" "$menu"
start_display
start_wine
[ "${#menu}" -gt 260 ] || fail "the path is not longer than 260 characters"
start_program
save_panel_menu_back
only_the_menu_in "$(dirname "$menu")"
quit_program
echo PASS
