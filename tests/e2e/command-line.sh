#!/bin/sh
# The answers that need no window: help, version and mistakes work without a
# display; without a display, or with one named that cannot be reached, the
# program says so in one line and ends with 1;
# a platform chosen without a display still starts.
. "$(dirname "$0")/session.sh"
: >"$game/SoF2MP.exe"
mkdir "$work/no game"
: >"$work/file"

# Runs the program with no display at all, in the game folder.
run_headless() {
    status=0
    # shellcheck disable=SC2086 # PROGRAM may carry a command that runs it
    (cd "$game" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $PROGRAM "$@") \
        >"$work/out" 2>"$work/err" || status=$?
}

expect() {
    [ "$status" -eq "$1" ] || fail "$2: status $status, not $1; stderr: $(cat "$work/err")"
}

for option in --help -h; do
    run_headless $option
    expect 0 "$option"
    grep -q '^Usage: .*varnholt \[options\] \[GAME_FOLDER\]$' "$work/out" || fail "$option: no usage"
    grep -q -- '--find-game' "$work/out" || fail "$option: --find-game is not explained"
    [ ! -s "$work/err" ] || fail "$option wrote to stderr"
done

for option in --version -v; do
    run_headless $option
    expect 0 "$option"
    [ "$(cat "$work/out")" = "Varnholt $VERSION" ] || fail "$option printed: $(cat "$work/out")"
done

# Each mistake: its line first, then the usage, all on stderr; status 2.
check_mistake() {
    line="$1"
    shift
    run_headless "$@"
    expect 2 "$*"
    [ "$(head -n 1 "$work/err")" = "varnholt: $line" ] || fail "$*: said $(head -n 1 "$work/err")"
    sed -n 2p "$work/err" | grep -q '^Usage: ' || fail "$*: no usage after the mistake"
    [ ! -s "$work/out" ] || fail "$*: wrote to stdout"
}
check_mistake "Unknown option 'bogus'." --bogus
check_mistake "No such folder: $work/missing" "$work/missing"
check_mistake "Not a folder: $work/file" "$work/file"
check_mistake "Only one game folder can be given." "$game" "$work/no game"
check_mistake "Give either a game folder or --find-game, not both." --find-game "$game"

for arguments in "" "--find-game" "$game"; do
    # shellcheck disable=SC2086 # "" stands for no argument
    run_headless $arguments
    expect 1 "no display, arguments '$arguments'"
    [ "$(cat "$work/err")" = "Varnholt needs a desktop session: no display found (DISPLAY and WAYLAND_DISPLAY are not set)." ] ||
        fail "no display: said $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "no display: wrote to stdout"
done

# A display named but not there (a stale DISPLAY, a compositor gone): one line
# naming what was tried, status 1, and no abort from the toolkit.
unreachable() {
    expected="$1"
    shift
    status=0
    # shellcheck disable=SC2086 # PROGRAM may carry a command that runs it
    (cd "$game" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
        XDG_RUNTIME_DIR="$work" "$@" $PROGRAM) >"$work/out" 2>"$work/err" || status=$?
    expect 1 "$*"
    [ "$(cat "$work/err")" = "$expected" ] || fail "$*: said $(cat "$work/err")"
}
unreachable "Varnholt could not reach the display :4712 named by DISPLAY: no server there (/tmp/.X11-unix/X4712: No such file or directory)." \
    DISPLAY=:4712
unreachable "Varnholt could not reach the Wayland display gone named by WAYLAND_DISPLAY: no server there ($work/gone: No such file or directory), nor an X display: DISPLAY is not set." \
    WAYLAND_DISPLAY=gone
unreachable "Varnholt could not reach the Wayland display wayland-0, the default one: no server there ($work/wayland-0: No such file or directory), nor the display :4712 named by DISPLAY: no server there (/tmp/.X11-unix/X4712: No such file or directory)." \
    XDG_SESSION_TYPE=wayland DISPLAY=:4712

# With a platform that needs no display, the program starts and runs until ended.
keeps_running() {
    (cd "$game" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@") \
        >"$work/program.log" 2>&1 &
    app_pid=$!
    sleep 1
    kill -0 "$app_pid" 2>/dev/null || fail "$*: the program ended: $(cat "$work/program.log")"
    kill "$app_pid"
    wait "$app_pid" || true
    app_pid=""
}
# shellcheck disable=SC2086 # PROGRAM may carry a command that runs it
keeps_running QT_QPA_PLATFORM=offscreen $PROGRAM
# shellcheck disable=SC2086
keeps_running $PROGRAM -platform offscreen

# Started without a game folder argument or --find-game, nothing is remembered.
[ ! -e "$XDG_CONFIG_HOME" ] || fail "settings were written"
echo PASS
