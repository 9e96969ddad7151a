# Sourced: start_private_display DIR starts Xvfb on a free display number,
# keeping its files in DIR, and sets DISPLAY and xvfb_pid. The session bus is
# pointed at nothing, so Qt starts no D-Bus daemon that would outlive the run.
start_private_display() {
    exec 3>"$1/display"
    Xvfb -displayfd 3 -screen 0 1024x1400x24 -nolisten tcp >"$1/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$1/display" ] && break
        sleep 0.05
    done
    if [ ! -s "$1/display" ]; then
        echo "Xvfb did not start" >&2
        return 1
    fi
    DISPLAY=":$(cat "$1/display")"
    DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent"
    XDG_RUNTIME_DIR="$1"
    export DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR
}
