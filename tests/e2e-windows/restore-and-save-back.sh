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
keys alt+m
sleep 0.3 # an access key clicks its control a moment later
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/voice-manager-panel.menu" "$menu"
only_the_menu_in "$(dirname "$menu")"
quit_program
echo PASS
