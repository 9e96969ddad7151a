#!/bin/sh
# From a fresh home whose Steam keeps the game in a second library, on another
# drive: --find-game opens straight on that copy, with no chooser, and saves there.
. "$(dirname "$0")/session.sh"
HOME="$work/home"
export HOME
steam="$HOME/.local/share/Steam"
library="$work/drive/SteamLibrary"
steam_game="$library/steamapps/common/Soldier of Fortune II"
mkdir -p "$steam/steamapps/common" "$steam_game" "$work/elsewhere"
: >"$steam_game/SoF2MP.exe"
printf '"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n\t"1"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n}\n' \
    "$steam" "$library" >"$steam/steamapps/libraryfolders.vdf"
start_display

launch "$work/elsewhere" --find-game
wait_for_main_window
if xdotool search --onlyvisible --name '^Choose the SoF2 game folder|several folders' >/dev/null 2>&1; then
    fail "a chooser was shown"
fi
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$steam_game/base/mp/ui/ingame_radio.menu"
quit_program
grep -qxF "GameFolder=$steam_game" "$settings" || fail "the Steam copy was not remembered"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "something was written in the working directory"
echo PASS
