#!/bin/sh
# Start-up to a shown window and peak memory: the program against the minimal
# Qt window, each started RUNS times on a private Xvfb display.
# Usage: bench/startup.sh PROGRAM MINIMAL_PROGRAM [RUNS]
set -eu
program="$(realpath "$1")"
minimal="$(realpath "$2")"
runs="${3:-20}"
work="$(mktemp -d)"
xvfb_pid=""
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/game"
: >"$work/game/SoF2MP.exe"

. "$(dirname "$0")/../scripts/private-display.sh"
start_private_display "$work"

# Prints "milliseconds peak_kib" for one start of $1 until a window named $2 shows.
one_start() {
    start="$(date +%s%N)"
    (cd "$work/game" && exec "$1") &
    pid=$!
    tries=0
    until xdotool search --onlyvisible --name "^$2\$" >/dev/null 2>&1; do
        tries=$((tries + 1))
        if [ "$tries" -gt 20000 ]; then
            echo "no window named $2 appeared" >&2
            exit 1
        fi
    done
    shown="$(date +%s%N)"
    peak="$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$(((shown - start) / 1000000)) $peak"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

for i in $(seq "$runs"); do
    one_start "$program" Varnholt >>"$work/program.txt"
    one_start "$minimal" Minimal >>"$work/minimal.txt"
done
program_ms="$(cut -d' ' -f1 "$work/program.txt" | median)"
minimal_ms="$(cut -d' ' -f1 "$work/minimal.txt" | median)"
program_kib="$(cut -d' ' -f2 "$work/program.txt" | median)"
minimal_kib="$(cut -d' ' -f2 "$work/minimal.txt" | median)"
echo "start-up to shown window, median of $runs: program $program_ms ms, minimal Qt window $minimal_ms ms," \
    "ratio $(echo "$program_ms $minimal_ms" | awk '{ printf "%.2f", $1 / $2 }')"
echo "peak memory, median of $runs: program $((program_kib / 1024)) MiB, minimal Qt window $((minimal_kib / 1024)) MiB," \
    "ratio $(echo "$program_kib $minimal_kib" | awk '{ printf "%.2f", $1 / $2 }')"
