#!/bin/sh
# Packs the players' zip from a built varnholt.exe: the program, its console
# companion varnholt.com (found beside the exe), its README, the licence, the
# third-party notices and the list of these files. The text files carry the
# program's name, since the zip is unpacked among the game's own files. The same inputs
# give the same bytes: every entry has the time SOURCE_DATE_EPOCH (else the
# last commit's), fixed permissions and a fixed place in the zip.
# Usage: make-zip.sh EXE QT_PREFIX VERSION ZIP
set -eu
exe="$1"
qt="$2"
version="$3"
zip="$4"
here="$(dirname "$0")"
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || echo 315532800)}"

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/varnholt.exe"
cp "$(dirname "$exe")/varnholt.com" "$stage/varnholt.com"
# Text files with CR LF, which every Windows editor shows as lines.
crlf() { sed 's/\r*$/\r/' "$@"; }
sed "s/@VERSION@/$version/" "$here/README.txt" | crlf >"$stage/Varnholt-README.txt"
crlf "$here/../../LICENSE" >"$stage/Varnholt-LICENSE.txt"
sh "$here/third-party-notices.sh" "$qt" | crlf >"$stage/Varnholt-THIRD-PARTY-NOTICES.txt"
files="varnholt.exe varnholt.com Varnholt-README.txt Varnholt-LICENSE.txt
    Varnholt-THIRD-PARTY-NOTICES.txt Varnholt-FILES.txt"
# The zip's own list of its files, by which the program knows the folder
# Explorer unpacks it into for its own.
# shellcheck disable=SC2086 # the list is meant to split into words
printf '%s\n' $files | crlf >"$stage/Varnholt-FILES.txt"
chmod 644 "$stage"/*.txt
chmod 755 "$stage/varnholt.exe" "$stage/varnholt.com"
touch -d "@$epoch" "$stage"/*
rm -f "$zip"
# Zip keeps local times: UTC makes them the same on every machine.
# shellcheck disable=SC2086 # the list is meant to split into words
(cd "$stage" && TZ=UTC zip -q -X -9 "$zip" $files)
