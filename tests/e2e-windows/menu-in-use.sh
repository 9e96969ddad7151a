#!/bin/sh
# A menu held open without sharing by another program, before the start and
# before a save: the reason names the other program (read from the box with
# Ctrl+C, which copies a message box's text to the clipboard), nothing is lost, and a save once
# it lets go goes through.
. "$(dirname "$0")/wine-session.sh"
: >"$game/SoF2MP.exe"
mkdir -p "$(dirname "$menu")"
cp "$FIXTURES/voice-manager-panel.menu" "$menu"
start_display
start_wine

holder_pid=""
hold_menu() {
    rm -f "$work/held" "$work/release"
    wine "$HOLD_OPEN" "$(windows_path "$menu")" "$(windows_path "$work/held")" \
        "$(windows_path "$work/release")" >/dev/null 2>&1 &
    holder_pid=$!
    for _ in $(seq 500); do
        [ -e "$work/held" ] && return 0
        kill -0 "$holder_pid" 2>/dev/null || fail "the holder could not open the menu"
        sleep 0.02
    done
    fail "the holder did not take the menu"
}
release_menu() {
    : >"$work/release"
    wait "$holder_pid" || fail "the holder failed"
}

# The open box's text, as Ctrl+C copies it.
box_text() {
    keys ctrl+c
    sleep 0.3
    wine "$CLIPBOARD_TEXT" 2>/dev/null | tr -d '\r'
}
expect_box_saying() {
    wait_for_box Varnholt
    text="$(box_text)"
    case "$text" in
    *"$1"*) ;;
    *) fail "the box does not say \"$1\": $text" ;;
    esac
    keys Return
    wait_until_box_closed
}

hold_menu
start_program
expect_box_saying "it is in use by another program; close it and start Varnholt again"
release_menu
same_bytes "$FIXTURES/voice-manager-panel.menu" "$menu"
quit_program

start_program
hold_menu
keys alt+m
sleep 0.3 # an access key clicks its control a moment later
keys Return
expect_box_saying "Could not save base\\mp\\ui\\ingame_radio.menu: it is in use by another program; close the program holding it (such as the game) and press OK again."
same_bytes "$FIXTURES/voice-manager-panel.menu" "$menu"
release_menu
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/voice-manager-panel.menu" "$menu"
only_the_menu_in "$(dirname "$menu")"
quit_program
echo PASS
