#!/bin/sh
# At 175 % and 200 % on a 1080 pixel screen the design's window (259 x 633 at
# 100 %) would be taller than the screen: it is scaled down as a whole to fit,
# its proportions kept, and still works. Under wine, as varnholt.exe, with
# the scaling set as Windows sets it, in dots per inch (168 and 192).
. "$(dirname "$0")/wine-session.sh"
. "$(dirname "$0")/../e2e/fitted-window-check.sh"
: >"$game/SoF2MP.exe"
SCREEN_SIZE=1920x1080
start_display
start_wine
for case in "1.75 168" "2 192"; do
    factor="${case% *}"
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${case#* }" /f >/dev/null 2>&1
    rm -f "$menu"
    start_program
    check_fitted_window "$factor"
done
echo PASS
