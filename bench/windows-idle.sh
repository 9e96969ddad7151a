#!/bin/sh
# Under wine on a private Xvfb display: how long each program takes from its
# start to its visible window, and how much CPU it uses in SECONDS (default
# 10) as the active window with nothing happening. varnholt.exe is measured
# against a bare Qt dialog built the same way (static Qt, Windows style) and a
# bare Win32 window. The CPU counts the program's own process, wineserver
# and the display server, since a repaint costs in all three.
# Usage: bench/windows-idle.sh VARNHOLT_EXE BARE_DIALOG_EXE BARE_WIN32_EXE [RUNS] [SECONDS]
set -eu
varnholt="$(realpath "$1")"
bare_dialog="$(realpath "$2")"
bare_window="$(realpath "$3")"
runs="${4:-5}"
seconds="${5:-10}"
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
. "$(dirname "$0")/../scripts/private-display.sh"
start_private_display "$work"
wine wineboot -i >/dev/null 2>&1
game="$work/game"
mkdir -p "$game/base/mp/ui"
: >"$game/SoF2MP.exe"
cp "$(dirname "$0")/../tests/data/voice-manager-panel.menu" "$game/base/mp/ui/ingame_radio.menu"

# CPU seconds used so far by process $1 (user and system).
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0
}
ticks_per_second="$(getconf CLK_TCK)"

# Starts program $1 and waits for its window captioned $2; leaves it running as
# $app_pid, its window in $window and the milliseconds it took in $elapsed.
start_and_time() {
    begin="$(date +%s%N)"
    (cd "$game" && exec wine "$1") >/dev/null 2>&1 &
    app_pid=$!
    window=""
    while [ -z "$window" ]; do
        kill -0 "$app_pid" 2>/dev/null || { echo "$1 did not start" >&2; exit 1; }
        window="$(xdotool search --onlyvisible --limit 1 --name "$2" 2>/dev/null)" || window=""
    done
    elapsed=$((($(date +%s%N) - begin) / 1000000))
}

measure() {
    name="$1"
    exe="$2"
    caption="$3"
    times=""
    for _ in $(seq "$runs"); do
        start_and_time "$exe" "$caption"
        times="$times $elapsed"
        kill "$app_pid"
        wait "$app_pid" 2>/dev/null || true
    done
    median="$(echo "$times" | tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')"

    start_and_time "$exe" "$caption"
    xdotool windowfocus --sync "$window"
    sleep 2 # let the start settle
    server_pid="$(pgrep -n -x wineserver || echo "$app_pid")"
    before="$(cpu_ticks "$app_pid") $(cpu_ticks "$server_pid") $(cpu_ticks "$xvfb_pid")"
    sleep "$seconds"
    after="$(cpu_ticks "$app_pid") $(cpu_ticks "$server_pid") $(cpu_ticks "$xvfb_pid")"
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    echo "$before $after" | awk -v name="$name" -v median="$median" -v runs="$runs" \
        -v seconds="$seconds" -v hz="$ticks_per_second" '{
        printf "%-20s start to window %5d ms (median of %d)   CPU at rest in %d s: program %.2f s, wineserver %.2f s, X server %.2f s\n",
            name, median, runs, seconds, ($4 - $1) / hz, ($5 - $2) / hz, ($6 - $3) / hz }'
}

measure varnholt.exe "$varnholt" '^Varnholt$'
measure "bare Qt dialog" "$bare_dialog" '^Bare dialog$'
measure "bare Win32 window" "$bare_window" '^Bare Win32 window$'
