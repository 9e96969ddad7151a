#!/bin/sh
# A voice manager menu with a background panel is restored; the transparency
# option is not, so Alt+M turns the panel back on and Enter writes the same file.
. "$(dirname "$0")/session.sh"
: >"$game/SoF2MP.exe"
mkdir -p "$(dirname "$menu")"
cp "$FIXTURES/voice-manager-panel.menu" "$menu"
start_display
start_program
save_panel_menu_back
quit_program
echo PASS
