#!/bin/sh
# The check boxes whole at every scaling Windows offers that fits the screen
# (96, 144, 168 and 192 dots per inch, set as Windows sets them), on the
# screen of $1 (such as 1366x768): fitted to a small screen, a box's
# indicator shrinks with its text rather than taking the text's room. Read
# from the window's picture, where the texts are white on black: each
# indicator is about 13 of the design's pixels high at the window's scale (not
# the style's full size at the display's), and each text ends short of its
# box's right edge, by at least half the room it has at 96 dots per inch (none
# when it is cut).
. "$(dirname "$0")/wine-session.sh"
: >"$game/SoF2MP.exe"
SCREEN_SIZE="$1"
start_display
start_wine

# A length of the design (259 pixels wide) in the window's pixels.
px() {
    echo "$1 $width" | awk '{ printf "%d", $1 * $2 / 259 + 0.5 }'
}
# The bounding box of what is bright in a part of the picture: width, height
# and right end.
bright_box() {
    convert "$work/window.png" -crop "$1" +repage -colorspace gray -threshold 50% \
        -bordercolor black -border 1 -trim -format '%w %h %[fx:page.x+w-1]' info:
}

reference_gaps=""
for dpi in 96 144 168 192; do
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    rm -f "$menu"
    start_program
    # The picture once the window is drawn: until then it is black.
    for _ in $(seq 100); do
        import -window "$main_window" "$work/window.png"
        [ "$(convert "$work/window.png" -colorspace gray -format '%[fx:maxima>0.5]' info:)" = 1 ] && break
        sleep 0.05
    done
    width="$(xwininfo -id "$main_window" | awk '/Width:/ { print $2 }')"
    quit_program
    gaps=""
    set -- $reference_gaps
    # SoF2 Voice Manager Installed? and Make Menu Transparent: left, top and
    # width of each in the design, 17 pixels high.
    for box in "53 478 177" "53 496 145"; do
        # shellcheck disable=SC2086 # the three numbers
        set -- $box "$@"
        left="$(px "$1")"
        top="$(px "$2")"
        height=$(($(px $(($2 + 17))) - top))
        right="$(px $(($1 + $3)))"
        shift 3
        read -r _ indicator _ <<EOF2
$(bright_box "$(px 15)x$height+$((left - 1))+$top")
EOF2
        # The style's own size rounds differently at each scaling: at most
        # the design's at the window's scale, and not much less.
        wanted="$(px 13)"
        [ "$indicator" -le $((wanted + 2)) ] && [ $((indicator * 4)) -ge $((wanted * 3)) ] ||
            fail "at $dpi dpi on $SCREEN_SIZE the box is $indicator pixels high in a window scaled to $width, not about $wanted"
        read -r _ _ end <<EOF2
$(bright_box "$((right - left))x$height+$left+$top")
EOF2
        gap=$((right - left - end))
        if [ "$dpi" = 96 ]; then
            gaps="$gaps $gap"
        else
            [ $((gap * 2 * 259)) -ge $(($1 * width)) ] && [ "$gap" -ge 2 ] ||
                fail "at $dpi dpi on $SCREEN_SIZE a text ends $gap pixels before its box's edge (at 96 dpi $1, in a window of 259): cut"
            shift
        fi
    done
    [ "$dpi" = 96 ] && reference_gaps="$gaps"
done
echo PASS
