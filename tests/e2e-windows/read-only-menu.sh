#!/bin/sh
# A menu without write bits, which wine shows as the read-only attribute, is
# refused and left as it was, and the box says how to clear the mark. Saving
# it would change it: the menu has a panel and the transparency option starts
# on.
. "$(dirname "$0")/wine-session.sh"
: >"$game/SoF2MP.exe"
mkdir -p "$(dirname "$menu")"
cp "$FIXTURES/voice-manager-panel.menu" "$menu"
chmod a-w "$menu"
start_display
start_wine
start_program
keys Return
# What to do, in the words of the file's Properties, read with Ctrl+C.
wait_for_box Varnholt
keys ctrl+c
sleep 0.3
text="$(wine "$CLIPBOARD_TEXT" 2>/dev/null | tr -d '\r')"
case "$text" in
*'Could not save base\mp\ui\ingame_radio.menu: the file is marked "Read-only"; clear "Read-only" in its Properties (right-click it in File Explorer) and press OK again.'*) ;;
*) fail "the box does not say what to do: $text" ;;
esac
keys Return
wait_until_box_closed
same_bytes "$FIXTURES/voice-manager-panel.menu" "$menu"
[ "$(stat -c %a "$menu")" = 444 ] || fail "the menu's permissions changed to $(stat -c %a "$menu")"
only_the_menu_in "$(dirname "$menu")"
quit_program
echo PASS
