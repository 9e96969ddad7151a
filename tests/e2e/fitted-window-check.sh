# Shared by the fitted window tests, on Linux and under wine; sourced after
# their session, with SCREEN_SIZE=1920x1080.
#
# The window just started at scale $1: the design's window (259 x 633 at
# 100 %) scaled down as a whole to fit the screen's height, its proportions
# kept; and it still saves.
check_fitted_window() {
    size="$(xwininfo -id "$main_window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')"
    width="${size%x*}"
    height="${size#*x}"
    [ "$height" -le 1080 ] || fail "at $1 the window is $size, taller than the screen"
    # Fitted, not shrunk further: within the room kept for a frame.
    [ "$height" -ge 980 ] || fail "at $1 the window is $size, smaller than it need be"
    # 259 x 633 kept, to within a pixel of rounding at either side.
    ratio_off=$((width * 633 - height * 259))
    [ "${ratio_off#-}" -le 1300 ] || fail "at $1 the window is $size, not in the design's proportions"
    keys Return
    press_ok_on_box Varnholt
    same_bytes "$FIXTURES/default.menu" "$menu"
    quit_program
}
