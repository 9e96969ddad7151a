#!/bin/sh
# What a screen reader learns about the key lists, read over AT-SPI from the
# real program on a private display and session bus.
. "$(dirname "$0")/session.sh"
: >"$game/SoF2MP.exe"
start_display

start_session_bus
# Qt offers its accessibility tree only when asked or when a screen reader runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

start_program
announced=0
/usr/bin/python3 "$(dirname "$0")/accessible_keys.py" Varnholt || announced=$?
quit_program
[ "$announced" -eq 0 ] || fail "the lists are not announced with their keys"
echo PASS
