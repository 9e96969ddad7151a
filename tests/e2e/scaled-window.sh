#!/bin/sh
# Under a display scale factor the window grows as a whole and still works.
. "$(dirname "$0")/session.sh"
: >"$game/SoF2MP.exe"
start_display
export QT_SCALE_FACTOR=2
start_program
size="$(xwininfo -id "$main_window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')"
[ "$size" = "518x1266" ] || fail "the window is $size at scale 2, not 518x1266"
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
quit_program
echo PASS
