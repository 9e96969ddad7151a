#!/bin/sh
# The program in a folder of its own with copies of this system's Liberation
# Sans in fonts/, as the portable folder has them: tests/portable/own-fonts.sh
# there, with the system's own face and without any font.
set -eu
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/fonts"
for face in Regular Bold; do
    font="$(ls /usr/share/fonts/truetype/liberation*/LiberationSans-$face.ttf 2>/dev/null | head -n 1)"
    [ -n "$font" ] || { echo "no Liberation Sans on this system"; exit 77; }
    cp "$font" "$work/fonts/"
done
cp "$PROGRAM" "$work/varnholt"
FOLDER="$work" SYSTEM_FACE=yes sh "$(dirname "$0")/../portable/own-fonts.sh"
