# Shared by the end-to-end tests: a private Xvfb display, the real program
# started in a game folder, and real key events sent with xdotool.
# Sourced with PROGRAM and FIXTURES set by ctest.
set -eu

work="$(mktemp -d)"
game="$work/game"
mkdir -p "$game"
menu="$game/base/mp/ui/ingame_radio.menu"
# The program's settings live here, never in the user's own.
XDG_CONFIG_HOME="$work/config"
export XDG_CONFIG_HOME
settings="$XDG_CONFIG_HOME/Varnholt/Varnholt.conf"
app_pid=""
# Further processes a test starts itself, ended with it; a further program
# writes its output to program-*.log, which is checked as program.log is.
other_pids=""
xvfb_pid=""
bus_pid=""

finish() {
    test_status=$?
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    for pid in $other_pids; do
        kill "$pid" 2>/dev/null || true
    done
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
    # A sanitizer build reports into the program's output; any report fails the test.
    if grep -E "ERROR: [A-Za-z]+Sanitizer|runtime error:" "$work"/program*.log 2>/dev/null; then
        test_status=1
    fi
    rm -rf "$work"
    exit "$test_status"
}
trap finish EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/program.log" ]; then
        echo "The program's last words:" >&2
        tail -n 20 "$work/program.log" >&2
    fi
    if [ -n "$xvfb_pid" ] && ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "The display server has ended:" >&2
        tail -n 20 "$work/xvfb.log" >&2
    fi
    exit 1
}

. "$(dirname "$0")/../../scripts/private-display.sh"

start_display() {
    start_private_display "$work" || fail "no display"
}

# A home without Steam or wine, so that a search finds nothing.
empty_home() {
    HOME="$work/home"
    export HOME
    mkdir "$HOME"
}

# The game's executable in the game folder, and an empty folder ($elsewhere)
# to start the program from.
game_and_elsewhere() {
    : >"$game/SoF2MP.exe"
    elsewhere="$work/elsewhere"
    mkdir "$elsewhere"
}

# Waits for a FUSE file system of the tests' own, started with its log in $2,
# to be mounted at $1; the test is skipped when it is not within 5 s.
wait_for_fuse_mount() {
    for _ in $(seq 100); do
        grep -qF " $1 fuse" /proc/mounts && return 0
        sleep 0.05
    done
    skip "nothing could be mounted at $1: $(cat "$2")"
}

# A private session bus, for tests that talk to the program over D-Bus.
start_session_bus() {
    dbus-daemon --session --fork --print-address=4 --print-pid=5 4>"$work/bus" 5>"$work/bus.pid"
    bus_pid="$(cat "$work/bus.pid")"
    DBUS_SESSION_BUS_ADDRESS="$(cat "$work/bus")"
    export DBUS_SESSION_BUS_ADDRESS
}

# Starts the program in the game folder and gives its window the keyboard.
start_program() {
    launch "$game"
    wait_for_main_window
}

# Starts the program in folder $1 with the remaining arguments, and goes on.
launch() {
    folder="$1"
    shift
    # shellcheck disable=SC2086 # PROGRAM may carry a command that runs it
    (cd "$folder" && exec $PROGRAM "$@") >"$work/program.log" 2>&1 &
    app_pid=$!
}

# Waits for a visible window whose caption matches the pattern $1, gives it
# the keyboard and keeps its id in found_window; $2 names it in a failure.
wait_for_window() {
    found_window=""
    for _ in $(seq 1000); do
        found_window="$(xdotool search --onlyvisible --limit 1 --name "$1" 2>/dev/null)" && break
        sleep 0.02
    done
    [ -n "$found_window" ] || fail "$2 did not appear"
    xdotool windowfocus --sync "$found_window"
}

wait_for_main_window() {
    wait_for_window '^Varnholt$' "the window"
    main_window="$found_window"
}

keys() {
    xdotool key --delay 30 "$@"
}

# From OK, chooses catalogue positions $1 (for keys 1..9 and 0) with the
# keyboard alone, following the focus order: the two options, then the lists
# from key 0 up to key 1, where the focus stays.
choose_positions() {
    reversed=""
    for position in $1; do reversed="$position $reversed"; done
    keys Tab Tab
    for position in $reversed; do
        keys Tab Home
        downs=$((position - 1))
        while [ "$downs" -gt 0 ]; do
            keys Down
            downs=$((downs - 1))
        done
    done
}

wait_for_chooser() {
    wait_for_window '^Choose the SoF2 game folder' "the folder chooser"
}

# Types a folder into the chooser's name field and presses Return.
choose() {
    wait_for_chooser
    keys ctrl+a
    xdotool type --delay 10 "$1"
    keys Return
}

# Waits for a window with this exact caption other than the main window, and
# gives it the keyboard.
wait_for_box() {
    caption="$1"
    for _ in $(seq 200); do
        for window in $(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null); do
            if [ "$window" != "$main_window" ]; then
                xdotool windowfocus --sync "$window"
                box="$window"
                return 0
            fi
        done
        sleep 0.05
    done
    fail "no \"$caption\" message appeared"
}

# Waits until the message box has gone and the main window has the keyboard again.
wait_until_box_closed() {
    for _ in $(seq 200); do
        xdotool getwindowname "$box" >/dev/null 2>&1 || break
        xwininfo -id "$box" 2>/dev/null | grep -q "IsViewable" || break
        sleep 0.05
    done
    xdotool windowfocus --sync "$main_window"
}

press_ok_on_box() {
    wait_for_box "$1"
    keys Return
    wait_until_box_closed
}

same_bytes() {
    cmp "$1" "$2" || fail "$2 differs from $1"
}

# With the voice manager menu with a background panel loaded: the panel is not
# restored, so Alt+M turns it back on, and OK writes the same file again.
save_panel_menu_back() {
    keys alt+m
    sleep 0.3 # an access key clicks its control a moment later
    keys Return
    press_ok_on_box Varnholt
    same_bytes "$FIXTURES/voice-manager-panel.menu" "$menu"
}

# Ends the program the way a player does: Alt+X, then OK on the Exit message.
quit_program() {
    keys alt+x
    wait_for_box Exit
    keys Return
    wait_for_exit
}

wait_for_exit() {
    for _ in $(seq 200); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program is still running"
    exit_status=0
    wait "$app_pid" || exit_status=$?
    app_pid=""
    [ "$exit_status" -eq 0 ] || fail "the program ended with status $exit_status"
}
