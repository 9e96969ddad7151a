#!/bin/sh
# The zip unpacked the way Explorer's "Extract All" proposes, into a folder of
# its own inside the game folder, and varnholt.exe started there: the game
# folder above is the one it works on, Explorer's own files there or not. With
# a file of the player's beside the program, that folder is not the zip's: the
# double-click is away from the game, refused, and the picker asks for it.
. "$(dirname "$0")/wine-session.sh"
: >"$game/SoF2MP.exe"
unpacked="$game/varnholt-1.0.0-windows-x64"
mkdir "$unpacked"
if [ -n "${ZIP:-}" ]; then
    # The session unpacked the zip into the game folder itself: move it down.
    for file in $(unzip -Z1 "$ZIP"); do
        mv "$game/$file" "$unpacked/"
    done
else
    cp "$PROGRAM" "$unpacked/varnholt.exe"
    for text in README LICENSE THIRD-PARTY-NOTICES; do
        : >"$unpacked/Varnholt-$text.txt"
    done
    printf 'varnholt.exe\r\nVarnholt-README.txt\r\nVarnholt-LICENSE.txt\r\nVarnholt-THIRD-PARTY-NOTICES.txt\r\nVarnholt-FILES.txt\r\n' \
        >"$unpacked/Varnholt-FILES.txt"
fi
: >"$unpacked/desktop.ini"
: >"$unpacked/Thumbs.db"
PROGRAM="$unpacked/varnholt.exe"
unpacked_files="$(ls "$unpacked")"
start_display
start_wine
start_program "$unpacked"
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
quit_program
[ "$(ls "$unpacked")" = "$unpacked_files" ] || fail "written beside the program: $(ls "$unpacked")"

rm -r "$game/base"
: >"$unpacked/notes.txt"
(cd "$unpacked" && exec wine "$PROGRAM") >"$work/program.log" 2>&1 &
app_pid=$!
# The refusal comes before the main window exists: were this the window,
# Return would press OK and no picker would follow.
main_window=""
wait_for_box Varnholt
keys Return
wait_for_window '^Choose the SoF2 game folder' "the folder picker"
keys Escape
wait_for_main_window
quit_program
[ ! -e "$game/base" ] || fail "saved in the game folder above a folder that is not the zip's"
echo PASS
