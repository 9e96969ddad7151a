#!/bin/sh
# What a screen reader learns about the key lists, read over AT-SPI from the
# real program on a private display and session bus: before any choice, once
# each list holds a command chosen with the keyboard, and after the save.
. "$(dirname "$0")/session.sh"
: >"$game/SoF2MP.exe"
start_display

start_session_bus
# Qt offers its accessibility tree only when asked or when a screen reader runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

read_keys() {
    announced=0
    /usr/bin/python3 "$(dirname "$0")/accessible_keys.py" Varnholt "$@" || announced=$?
    [ "$announced" -eq 0 ] || fail "the lists are not announced with their keys ($# arguments)"
}

start_program
read_keys

# Catalogue positions for keys 1..9 and 0, chosen from key 0 up to key 1.
positions="1 17 12 21 19 6 3 18 11 8"
choose_positions "$positions"
read_keys "$FIXTURES/default-catalogue.tsv" "$positions"

keys Tab Tab Return # past Exit back to OK
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default-all-chosen.menu" "$menu"
read_keys "$FIXTURES/default-catalogue.tsv" "$positions"
quit_program
echo PASS
