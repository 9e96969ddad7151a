#!/bin/sh
# The portable folder's program (in FOLDER, run through PROGRAM_RUNNER when
# that is set) on a system without any Liberation font, here one whose
# fontconfig knows no font at all: its window takes the folder's own
# Liberation Sans, regular and bold, from their files.
PROGRAM="${PROGRAM_RUNNER:+$PROGRAM_RUNNER }$FOLDER/varnholt"
. "$(dirname "$0")/../e2e/session.sh"
mkdir "$work/no-fonts" "$work/font-cache"
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$work/no-fonts</dir>
  <cachedir>$work/font-cache</cachedir>
</fontconfig>
CONF
FONTCONFIG_FILE="$work/fonts.conf"
export FONTCONFIG_FILE
: >"$game/SoF2MP.exe"
start_display
start_program
for face in Regular Bold; do
    grep -qF "$FOLDER/fonts/LiberationSans-$face.ttf" "/proc/$app_pid/maps" ||
        fail "the window does not use the folder's LiberationSans-$face.ttf"
done
quit_program
echo PASS
