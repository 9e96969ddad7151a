#!/bin/sh
# The zip unpacked the way Explorer's "Extract All" proposes, into a folder of
# its own inside the game folder, and varnholt.exe started there: the game
# folder above is the one it works on. With a file of the player's beside the
# program, that folder is not the zip's, and OK says the game is missing there.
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
fi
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
start_program "$unpacked"
keys Return
press_ok_on_box Varnholt
[ ! -e "$game/base" ] || fail "saved in the game folder above a folder that is not the zip's"
quit_program
echo PASS
