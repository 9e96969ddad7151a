#!/bin/sh
# `--find-game` on the home of many games (bench/GameSearchBenchmark.cpp), the
# game in its second Steam library, against the bare dialog: the start-up
# benchmark with that home as HOME and no remembered folder, warm. With
# `several`, a second copy makes the program open the list of copies first.
# Usage: bench/find-game-startup.sh SEARCH_BENCHMARKS STARTUP_BENCHMARK PROGRAM
#        BARE_DIALOG [RUNS [several]]
set -eu
search="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$search" --make-home "$work/home"
if [ "${6:-}" = several ]; then
    copy="$work/home/.local/share/Steam/steamapps/common/SoF2 Copy"
    mkdir -p "$copy"
    : >"$copy/SoF2MP.exe"
fi
# The font caches stay the user's own, as for the bare dialog.
XDG_CACHE_HOME="${XDG_CACHE_HOME:-$HOME/.cache}" XDG_CONFIG_HOME="$work/config" HOME="$work/home" \
    "$(dirname "$0")/startup.sh" "$2" "$3" "$4" "${5:-40}" --find-game
