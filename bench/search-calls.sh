#!/bin/sh
# The system calls of one search of the home of many games (two Steam libraries
# of 500 games, 300 Proton prefixes, a Snap Steam, two mounted drives of 400
# program folders each), against the floor that home needs: one look for the
# game in each candidate folder, and one listing (open, two reads of its
# entries, close) of each folder whose folders are candidates.
# Usage: bench/search-calls.sh SEARCH_BENCHMARKS_BINARY
set -eu
benchmarks="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
home="$work/home"
"$benchmarks" --make-home "$home"

count() {
    strace -f -c -o "$work/calls" "$benchmarks" --search "$1" >/dev/null || true
    awk '$NF == "total" { print $4 }' "$work/calls"
}
calls="$(count "$home")"
start="$(count "$work/nothing")"

in_each() {
    # $1: the depth below each folder; the rest: the folders.
    depth="$1"
    shift
    find "$@" -mindepth 1 -maxdepth "$depth" -type d 2>/dev/null | wc -l
}
steam="$home/.local/share/Steam/steamapps"
commons="$steam/common $home/drive/SteamLibrary/steamapps/common
    $home/snap/steam/common/.local/share/Steam/steamapps/common"
programs=""
for place in "$steam"/compatdata/*/pfx/drive_c "$home"/mnt/*; do
    for name in "Program Files (x86)" "Program Files" Games "GOG Games"; do
        [ -d "$place/$name" ] && programs="$programs
$place/$name"
    done
done
# shellcheck disable=SC2086 # the folders are split at line ends only
candidates=$(($(in_each 1 $commons) + $(IFS='
'; in_each 2 $programs)))
# shellcheck disable=SC2086
listed=$(($(echo $commons | wc -w) + 1 + $(echo "$programs" | grep -c .) + $(IFS='
'; in_each 1 $programs)))
floor=$((candidates + 4 * listed))
echo "system calls of the search: $((calls - start)) (the program's own start, $start, taken off)"
echo "the floor: $floor ($candidates candidate folders, $listed folders listed)"
