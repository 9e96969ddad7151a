#!/bin/sh
# A voice manager menu with a background panel is restored; the transparency
# option is not, so Alt+M turns the panel back on and Enter writes the same file.
. "$(dirname "$0")/wine-session.sh"
: >"$game/SoF2MP.exe"
mkdir -p "$(dirname "$menu")"
cp "$FIXTURES/voice-manager-panel.menu" "$menu"
start_display
start_wine
start_program
save_panel_menu_back
only_the_menu_in "$(dirname "$menu")"
quit_program
echo PASS
