# Sourced: start_private_display DIR starts Xvfb on a free display number,
# keeping its files in DIR, and sets DISPLAY and xvfb_pid. The session bus is
# pointed at nothing, so Qt starts no D-Bus daemon that would outlive the run.
# The screen is 1024x1400, or SCREEN_SIZE (such as 1920x1080).
start_private_display() {
    # A server resets when its last client leaves, and a client that connects
    # while it does so is refused: tests start and end clients all the time, so
    # the server never resets. Only a server that answers is used.
    for _ in 1 2 3; do
        rm -f "$1/display"
        exec 3>"$1/display"
        Xvfb -displayfd 3 -screen 0 "${SCREEN_SIZE:-1024x1400}x24" -nolisten tcp -noreset >"$1/xvfb.log" 2>&1 &
        xvfb_pid=$!
        exec 3>&-
        for _ in $(seq 100); do
            [ -s "$1/display" ] && break
            sleep 0.05
        done
        if [ -s "$1/display" ]; then
            DISPLAY=":$(cat "$1/display")"
            for _ in $(seq 20); do
                if xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
                    DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent"
                    XDG_RUNTIME_DIR="$1"
                    export DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR
                    return 0
                fi
                sleep 0.05
            done
        fi
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    done
    xvfb_pid=""
    echo "Xvfb did not start: $(tail -n 3 "$1/xvfb.log" | tr '\n' ' ')" >&2
    return 1
}
