#!/bin/sh
# A desktop session without a session bus (a bare X session, ssh -X) and with
# dbus-launch installed: --find-game with nothing found goes straight to the
# program's own chooser, and no bus is started for it, neither during the run
# nor by its end (dbus-launch records a bus it starts on the display's root
# window, and in the home folder).
. "$(dirname "$0")/session.sh"

skip() {
    echo "SKIP: $*"
    trap - EXIT
    rm -rf "$work"
    exit 77
}
command -v dbus-launch >/dev/null || skip "dbus-launch (package dbus-x11) is not installed"

empty_home
game_and_elsewhere
start_display
unset DBUS_SESSION_BUS_ADDRESS
# A runtime folder of the player's own, without a bus in it.
XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

no_bus_started() {
    if xprop -root _DBUS_SESSION_BUS_PID 2>/dev/null | grep -q "= "; then
        started="$(xprop -root _DBUS_SESSION_BUS_PID | sed 's/.*= //')"
        other_pids="$other_pids $started"
        fail "a session bus was started $1 (process $started)"
    fi
    if [ -e "$HOME/.dbus" ]; then
        other_pids="$other_pids $(sed -n 's/^DBUS_SESSION_BUS_PID=//p' "$HOME"/.dbus/session-bus/*)"
        fail "a session bus was started $1: $(find "$HOME/.dbus")"
    fi
}

launch "$elsewhere" --find-game
choose "$game"
wait_for_main_window
no_bus_started "for the chooser"
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
quit_program
no_bus_started "by the end of the program"
echo PASS
