#!/bin/sh
# At 175 % and 200 % on a 1080 pixel screen the design's window (259 x 633 at
# 100 %) would be taller than the screen: it is scaled down as a whole to fit,
# its proportions kept, and still works.
. "$(dirname "$0")/session.sh"
. "$(dirname "$0")/fitted-window-check.sh"
: >"$game/SoF2MP.exe"
SCREEN_SIZE=1920x1080
start_display
for factor in 1.75 2; do
    rm -f "$menu"
    export QT_SCALE_FACTOR="$factor"
    start_program
    check_fitted_window "$factor"
done
echo PASS
