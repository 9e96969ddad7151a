#!/bin/sh
# The portable folder's program (in FOLDER, run through PROGRAM_RUNNER when
# that is set) on a system without any Liberation font, here one whose
# fontconfig knows no font at all: its window takes the folder's own
# Liberation Sans, regular and bold, from their files. With SYSTEM_FACE=yes,
# for a system that has its own Liberation Sans: with the system's fonts the
# window takes the system's face, not the folder's.
PROGRAM="${PROGRAM_RUNNER:+$PROGRAM_RUNNER }$FOLDER/varnholt"
. "$(dirname "$0")/../e2e/session.sh"
: >"$game/SoF2MP.exe"
start_display
if [ "${SYSTEM_FACE:-}" = yes ]; then
    start_program
    grep -q '/LiberationSans-Regular\.ttf$' "/proc/$app_pid/maps" || fail "no Liberation Sans in the window"
    ! grep -qF "$FOLDER/fonts/" "/proc/$app_pid/maps" ||
        fail "the window takes the folder's fonts where the system has its own"
    quit_program
fi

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
start_program
for face in Regular Bold; do
    grep -qF "$FOLDER/fonts/LiberationSans-$face.ttf" "/proc/$app_pid/maps" ||
        fail "the window does not use the folder's LiberationSans-$face.ttf"
done
quit_program
echo PASS
