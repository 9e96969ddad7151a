#!/bin/sh
# A game folder whose name is not UTF-8 (an old archive unpacked with Latin-1
# names: "Café Gold" as the bytes Caf\xe9 Gold) works named on the command
# line, found by the search and remembered: every step keeps the name's bytes,
# and the settings file keeps them in a form that reads back exactly.
. "$(dirname "$0")/session.sh"
HOME="$work/home"
export HOME
mkdir "$HOME"
elsewhere="$work/elsewhere"
mkdir "$elsewhere"
named="$(printf '%s/Caf\351 Gold' "$work")"
mkdir "$named"
: >"$named/SoF2MP.exe"
start_display

save_default_menu_into() {
    wait_for_main_window
    keys Return
    press_ok_on_box Varnholt
    same_bytes "$FIXTURES/default.menu" "$1/base/mp/ui/ingame_radio.menu"
    quit_program
    rm "$1/base/mp/ui/ingame_radio.menu"
}

launch "$elsewhere" "$named"
save_default_menu_into "$named"
grep -qxF "GameFolder=@ByteArray($work/Caf\\xe9 Gold)" "$settings" ||
    fail "remembered as: $(grep GameFolder "$settings")"
# The next start from the desktop menu goes there without asking.
launch "$elsewhere" --find-game
save_default_menu_into "$named"
[ -z "$(ls -A "$elsewhere")" ] || fail "something was written in the working directory"

# Found by the search in a Steam library, saved, then remembered.
rm "$settings"
found="$(printf '%s/.steam/steam/steamapps/common/Soldier of Fortune II \351dition' "$HOME")"
mkdir -p "$found"
: >"$found/SoF2MP.exe"
rm "$named/SoF2MP.exe"
launch "$elsewhere" --find-game
save_default_menu_into "$found"
# A hex digit after such a byte is written \xNN too, so that it reads as itself.
grep -qxF "GameFolder=@ByteArray($HOME/.steam/steam/steamapps/common/Soldier of Fortune II \\xe9\\x64ition)" \
    "$settings" || fail "the found folder was remembered as: $(grep GameFolder "$settings")"
launch "$elsewhere" --find-game
save_default_menu_into "$found"
echo PASS
