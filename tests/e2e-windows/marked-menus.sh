#!/bin/sh
# A voice manager menu marked hidden, then one marked system (with attrib, as
# a player would), is restored like any other, saved back byte for byte, and
# keeps its mark; no copy of it is kept, since the program wrote it.
. "$(dirname "$0")/wine-session.sh"
: >"$game/SoF2MP.exe"
mkdir -p "$(dirname "$menu")"
start_display
start_wine
windows_menu="$(windows_path "$menu")"
for mark in h s; do
    cp "$FIXTURES/voice-manager-panel.menu" "$menu"
    wine cmd /c attrib "+$mark" "$windows_menu" >/dev/null 2>&1
    start_program
    save_panel_menu_back
    quit_program
    attributes="$(wine cmd /c attrib "$windows_menu" 2>/dev/null | tr -d '\r')"
    case "${attributes%%:*}" in
    *"$(echo "$mark" | tr hs HS)"*) ;;
    *) fail "the menu lost its +$mark mark: $attributes" ;;
    esac
    wine cmd /c attrib "-$mark" "$windows_menu" >/dev/null 2>&1
    only_the_menu_in "$(dirname "$menu")"
done
echo PASS
