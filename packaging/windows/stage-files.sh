#!/bin/sh
# Puts what the zip and the installer carry into folder STAGE: varnholt.exe,
# its console companion varnholt.com (found beside the exe), its README, the
# licence, the third-party notices and Varnholt-FILES.txt, the list of these
# files, by which the program knows the folder they are unpacked or installed
# into for its own. The text files carry the program's
# name, since the zip is unpacked among the game's own files, and CR LF, which
# every Windows editor shows as lines. Every file gets fixed permissions and
# the time SOURCE_DATE_EPOCH (else the last commit's).
# Usage: stage-files.sh EXE QT_PREFIX VERSION STAGE
set -eu
exe="$1"
qt="$2"
version="$3"
stage="$4"
here="$(dirname "$0")"
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || echo 315532800)}"

mkdir -p "$stage"
cp "$exe" "$stage/varnholt.exe"
cp "$(dirname "$exe")/varnholt.com" "$stage/varnholt.com"
crlf() { sed 's/\r*$/\r/' "$@"; }
sed "s/@VERSION@/$version/" "$here/README.txt" | crlf >"$stage/Varnholt-README.txt"
crlf "$here/../../LICENSE" >"$stage/Varnholt-LICENSE.txt"
sh "$here/third-party-notices.sh" "$qt" | crlf >"$stage/Varnholt-THIRD-PARTY-NOTICES.txt"
printf '%s\n' varnholt.exe varnholt.com Varnholt-README.txt Varnholt-LICENSE.txt \
    Varnholt-THIRD-PARTY-NOTICES.txt Varnholt-FILES.txt | crlf >"$stage/Varnholt-FILES.txt"
chmod 644 "$stage"/*.txt
chmod 755 "$stage/varnholt.exe" "$stage/varnholt.com"
touch -d "@$epoch" "$stage"/*
