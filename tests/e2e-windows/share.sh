#!/bin/sh
# A game folder on a network share, by its UNC path, through wine's mapping of
# \\HOST\SHARE to dosdevices/unc/HOST/SHARE: named on the command line (also
# in the \\?\UNC\ form), remembered as Windows writes it, and found again on
# the next start; and the program itself started from the share works on its
# own folder there.
. "$(dirname "$0")/wine-session.sh"
start_wine_session
mkdir -p "$WINEPREFIX/dosdevices/unc/nas"
ln -s "$work" "$WINEPREFIX/dosdevices/unc/nas/games"
share='\\nas\games\game'

remembered() {
    wine reg query 'HKCU\Software\Varnholt\Varnholt' /v GameFolder 2>/dev/null |
        tr -d '\r' | sed -n 's/^ *GameFolder *REG_SZ *//p'
}
# With no menu there when the program started.
saves_default_menu() {
    keys Return
    press_ok_on_box Varnholt
    [ -f "$menu" ] || fail "$1: nothing was saved"
    same_bytes "$FIXTURES/default.menu" "$menu"
    quit_program
}
# The next start finds the remembered folder, and asks for none.
starts_on_remembered() {
    rm -f "$menu"
    start_program "$elsewhere" --find-game
    saves_default_menu "remembered as $(remembered)"
}

for case in "$share $share" '\\?\UNC\nas\games\game\ \\?\UNC\nas\games\game'; do
    named="${case% *}"
    kept="${case#* }"
    rm -f "$menu"
    start_program "$elsewhere" "$named"
    saves_default_menu "named as $named"
    [ "$(remembered)" = "$kept" ] || fail "named as $named, remembered as '$(remembered)'"
    starts_on_remembered
done

cp "$PROGRAM" "$game/varnholt.exe"
PROGRAM="$share\\varnholt.exe"
rm -f "$menu"
start_program "$elsewhere"
saves_default_menu "started from the share"
[ -z "$(ls -A "$elsewhere")" ] || fail "written where it was started: $(ls -A "$elsewhere")"
echo PASS
