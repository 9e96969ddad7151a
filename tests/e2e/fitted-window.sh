#!/bin/sh
# At 175 % and 200 % on a 1080 pixel screen the design's window (259 x 633 at
# 100 %) would be taller than the screen: it is scaled down as a whole to fit,
# its proportions kept, and still works.
. "$(dirname "$0")/session.sh"
: >"$game/SoF2MP.exe"
SCREEN_SIZE=1920x1080
start_display
for factor in 1.75 2; do
    rm -f "$menu"
    export QT_SCALE_FACTOR="$factor"
    start_program
    size="$(xwininfo -id "$main_window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')"
    width="${size%x*}"
    height="${size#*x}"
    [ "$height" -le 1080 ] || fail "at $factor the window is $size, taller than the screen"
    # Fitted, not shrunk further: within the room kept for a frame.
    [ "$height" -ge 980 ] || fail "at $factor the window is $size, smaller than it need be"
    # 259 x 633 kept, to within a pixel of rounding at either side.
    ratio_off=$((width * 633 - height * 259))
    [ "${ratio_off#-}" -le 1300 ] || fail "at $factor the window is $size, not in the design's proportions"
    keys Return
    press_ok_on_box Varnholt
    same_bytes "$FIXTURES/default.menu" "$menu"
    quit_program
done
echo PASS
