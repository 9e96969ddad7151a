#!/bin/sh
# `--find-game` started cold RUNS times (default 200) on the home of many games
# (bench/GameSearchBenchmark.cpp), the game in its second Steam library, on a
# busy machine: a busy loop on every CPU and a reader that keeps the disk at
# work, unless VARNHOLT_BENCH_BUSY=0. The system's caches are dropped before
# each start (as root), so the program, its libraries and the home all come
# from the disk. A start finds the game when its main window opens without the
# folder chooser first (the list shown while the search goes on may come
# between); the chooser, or no main window within 20 s, is a miss. Prints the
# misses and the times to the main window, as seen by polling the display
# every 10 ms.
# Usage: bench/find-game-cold-starts.sh SEARCH_BENCHMARKS PROGRAM [RUNS]
set -eu
search="$(realpath "$1")"
program="$(realpath "$2")"
runs="${3:-200}"
[ "$(id -u)" = 0 ] || {
    echo "needs root, to drop the system's caches" >&2
    exit 2
}
work="$(mktemp -d)"
xvfb_pid=""
busy_pids=""
app_pid=""
trap 'kill $app_pid $busy_pids $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
. "$(dirname "$0")/../scripts/private-display.sh"
start_private_display "$work"
"$search" --make-home "$work/home" >/dev/null

if [ "${VARNHOLT_BENCH_BUSY:-1}" != 0 ]; then
    for _ in $(seq "$(nproc)"); do
        sh -c 'while :; do :; done' &
        busy_pids="$busy_pids $!"
    done
    sh -c 'while :; do tar -cf - /usr 2>/dev/null | cat >/dev/null; done' &
    busy_pids="$busy_pids $!"
fi

# The first of the program's windows: main, chooser, or none yet.
first_window() {
    for window in $(xdotool search --onlyvisible --pid "$app_pid" --name '' 2>/dev/null); do
        title="$(xdotool getwindowname "$window" 2>/dev/null || true)"
        case "$title" in
        Varnholt) echo main && return ;;
        Choose*) echo chooser && return ;;
        esac
    done
    echo none
}

misses=0
: >"$work/times"
for run in $(seq "$runs"); do
    rm -rf "$work/config"
    sync
    echo 3 >/proc/sys/vm/drop_caches
    start="$(date +%s%N)"
    (cd "$work" && XDG_CONFIG_HOME="$work/config" HOME="$work/home" exec "$program" --find-game) \
        >>"$work/program.log" 2>&1 &
    app_pid=$!
    seen=none
    while [ "$seen" = none ] && [ $(($(date +%s%N) - start)) -lt 20000000000 ]; do
        sleep 0.01
        seen="$(first_window)"
    done
    end="$(date +%s%N)"
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    if [ "$seen" = main ]; then
        echo $(((end - start) / 1000000)) >>"$work/times"
    else
        misses=$((misses + 1))
        echo "start $run: ${seen} after $(((end - start) / 1000000)) ms" >&2
    fi
done
sort -n "$work/times" >"$work/sorted"
found="$(wc -l <"$work/sorted")"
echo "cold starts of --find-game: $runs, the game found in $found, missed in $misses"
if [ "$found" -gt 0 ]; then
    echo "to the main window: median $(sed -n "$(((found + 1) / 2))p" "$work/sorted") ms," \
        "slowest $(tail -n 1 "$work/sorted") ms"
fi
[ "$misses" = 0 ]
