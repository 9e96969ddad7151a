# Shared by the Windows end-to-end tests: the session of the Linux ones (a
# private Xvfb, a game folder, real key events from xdotool) with varnholt.exe
# started under wine in a fresh prefix of its own. Qt under wine exposes nothing
# to screen readers, so results are read from files and window captions.
# Sourced with PROGRAM (the .exe) and FIXTURES set by ctest.
. "$(dirname "$0")/../e2e/session.sh"

WINEPREFIX="$work/wineprefix"
# Quiet, but for wine's diagnoses of why a program cannot run (such as no display).
WINEDEBUG=-all,err+winediag
# Without Mono and Gecko: the program needs neither, and their installers wait for a click.
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

# The player's route, for the package check: the zip unpacked into the game
# folder, and the varnholt.exe from it started there.
if [ -n "${ZIP:-}" ]; then
    unzip -q "$ZIP" -d "$game"
    PROGRAM="$game/varnholt.exe"
fi

# The prefix lives in the work folder: its wineserver must be gone before that is removed.
finish_wine() {
    wine_status=$?
    # Under set -e the status handed on below would end the shell before finish.
    set +e
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    fi
    (exit "$wine_status")
    finish
}
trap finish_wine EXIT

last_lines() {
    tail -n 5 "$1" 2>/dev/null | tr '\n' ' '
}

# A wine that cannot start fails the test with wine's own words.
start_wine() {
    command -v wine >/dev/null || fail "wine could not start: wine is not installed"
    wine wineboot -i >"$work/wineboot.log" 2>&1 ||
        fail "wine could not start: $(last_lines "$work/wineboot.log")"
}

# The usual set-up: the game folder and a folder elsewhere (game_and_elsewhere),
# the display and wine.
start_wine_session() {
    game_and_elsewhere
    start_display
    start_wine
}

# A path as Windows programs take it: Z: and backslashes. Worked out here, not
# by winepath, which is a wine program of its own that a busy machine can fail
# to start, leaving its error message in place of the path.
windows_path() {
    echo "Z:$1" | tr / '\\'
}

# Starts the program in folder $1 (by default the game folder) with the
# remaining arguments, and waits for its window.
start_program() {
    folder="${1:-$game}"
    [ $# -eq 0 ] || shift
    (cd "$folder" && exec wine "$PROGRAM" "$@") >"$work/program.log" 2>&1 &
    app_pid=$!
    main_window=""
    for _ in $(seq 1000); do
        main_window="$(xdotool search --onlyvisible --limit 1 --name '^Varnholt$' 2>/dev/null)" && break
        if ! kill -0 "$app_pid" 2>/dev/null || grep -q ':err:winediag:' "$work/program.log"; then
            fail "wine could not start the program: $(last_lines "$work/program.log")"
        fi
        sleep 0.02
    done
    [ -n "$main_window" ] || fail "the window did not appear: $(last_lines "$work/program.log")"
    xdotool windowfocus --sync "$main_window"
}

# The folder beside the menu holds the menu only: no temporary file was left behind.
only_the_menu_in() {
    [ "$(ls -A "$1")" = "ingame_radio.menu" ] || fail "stray files beside the menu: $(ls -A "$1")"
}
