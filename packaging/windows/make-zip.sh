#!/bin/sh
# Packs the players' zip from a built varnholt.exe: the files stage-files.sh
# puts together. The same inputs give the same bytes: every entry has the time
# SOURCE_DATE_EPOCH (else the last commit's), fixed permissions and a fixed
# place in the zip.
# Usage: make-zip.sh EXE QT_PREFIX VERSION ZIP
set -eu
exe="$1"
qt="$2"
version="$3"
zip="$4"
here="$(dirname "$0")"

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
sh "$here/stage-files.sh" "$exe" "$qt" "$version" "$stage"
rm -f "$zip"
# Zip keeps local times: UTC makes them the same on every machine.
# In the order of the folder's own list.
# shellcheck disable=SC2046 # the list is meant to split into words
(cd "$stage" && TZ=UTC zip -q -X -9 "$zip" $(tr -d '\r' <Varnholt-FILES.txt))
