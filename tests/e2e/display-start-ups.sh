#!/bin/sh
# Start-ups on displays that cannot take the window, and on unusual ones that
# can: each failing one ends with status 1 and one line on standard error,
# naming the display and the reason, within a bound (the figures themselves
# are in bench/failing-starts.sh); each working one opens the window. Cases
# that need root (a network namespace, a mount namespace) say so when skipped.
. "$(dirname "$0")/session.sh"
: >"$game/SoF2MP.exe"

milliseconds() {
    echo $(($(date +%s%N) / 1000000))
}

# Starts Xvfb with the arguments given and sets x_display to its number.
start_xvfb() {
    rm -f "$work/xvfb-number"
    exec 3>"$work/xvfb-number"
    Xvfb -displayfd 3 -screen 0 800x600x24 -noreset "$@" >>"$work/xvfb.log" 2>&1 &
    other_pids="$other_pids $!"
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$work/xvfb-number" ] && break
        sleep 0.05
    done
    x_display="$(cat "$work/xvfb-number")" || fail "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
}

# fails NAME BOUND_MS LINE COMMAND...: the command ends with status 1 within
# BOUND_MS, and its standard error is exactly LINE.
fails() {
    name="$1" bound="$2" line="$3"
    shift 3
    started="$(milliseconds)"
    status=0
    (cd "$game" && exec "$@") >"$work/out" 2>"$work/err" || status=$?
    took=$(($(milliseconds) - started))
    echo "$name: status $status after $took ms: $(cat "$work/err")"
    [ "$status" -eq 1 ] || fail "$name: status $status, not 1"
    [ "$(cat "$work/err")" = "$line" ] || fail "$name: said $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$name: wrote to stdout"
    [ "$took" -lt "$bound" ] || fail "$name: took $took ms"
}

# opens NAME COMMAND...: the window of the command appears within 10 s, on
# the display DISPLAY names, or stays up for a second where no X display is
# there to look (Wayland: its log must say it runs there).
opens() {
    name="$1"
    shift
    started="$(milliseconds)"
    (cd "$game" && exec "$@") >"$work/program.log" 2>&1 &
    app_pid=$!
    if [ -n "${DISPLAY:-}" ]; then
        wait_for_main_window
        echo "$name: the window after $(($(milliseconds) - started)) ms"
    else
        sleep 1
        kill -0 "$app_pid" 2>/dev/null || fail "$name: the program ended"
        grep -q 'Successfully loaded Qt platform plugin "wayland"' "$work/program.log" ||
            fail "$name: not on Wayland"
        echo "$name: running on Wayland"
    fi
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE
XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent"
export XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS

# An X server that wants a cookie the program lacks (XAUTHORITY pointing at
# another's, su to another user); given the cookie, the window opens.
: >"$work/cookie"
: >"$work/cookie"
xauth -q -f "$work/cookie" add ":0" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
start_xvfb -auth "$work/cookie" -nolisten tcp
refused="Authorization required, but no authorization protocol specified"
fails "refusing X server" 2000 \
    "Varnholt could not reach the display :$x_display named by DISPLAY: the X server refused this program's authorisation ($refused)." \
    env DISPLAY=":$x_display" XAUTHORITY="$work/nobody" $PROGRAM
cookie="$(xauth -f "$work/cookie" list | awk '{ print $3 }')"
: >"$work/right"
: >"$work/right"
xauth -q -f "$work/right" add ":$x_display" . "$cookie"
DISPLAY=":$x_display" XAUTHORITY="$work/right" opens "X server given its cookie" $PROGRAM

fails "no X server" 2000 \
    "Varnholt could not reach the display :4712 named by DISPLAY: no server there (/tmp/.X11-unix/X4712: No such file or directory)." \
    env DISPLAY=:4712 $PROGRAM

# X only by TCP on the loopback, with its cookie for this host, as ssh -X gives.
: >"$work/tcp-cookie"
: >"$work/tcp-cookie"
xauth -q -f "$work/tcp-cookie" add ":0" . "$cookie"
start_xvfb -auth "$work/tcp-cookie" -listen tcp -nolisten unix -nolisten local
: >"$work/ssh"
: >"$work/ssh"
xauth -q -f "$work/ssh" add "$(uname -n)/unix:$x_display" . "$cookie"
DISPLAY="localhost:$x_display" XAUTHORITY="$work/ssh" opens "X by TCP only" $PROGRAM

# Qt itself fails to bring up its platform: its reason, on the same kind of line.
fails "a platform Qt cannot bring up" 2000 \
    'Varnholt could not open its window: Could not find the Qt platform plugin "nowhere" in "".' \
    env QT_QPA_PLATFORM=nowhere $PROGRAM

# A route that drops every packet (a host gone, a VPN down): given up on after 3 s.
if unshare -n true 2>/dev/null; then
    fails "no answer" 6000 \
        "Varnholt could not reach the display 10.255.255.1:0 named by DISPLAY: no answer within 3 seconds." \
        unshare -n sh -c 'ip link set lo up && ip route add 10.255.255.0/24 dev lo && exec "$@"' sh \
        env DISPLAY=10.255.255.1:0 $PROGRAM
    [ "$took" -ge 2500 ] || fail "no answer: given up after $took ms already"
else
    echo "no answer: skipped, a network namespace needs root"
fi

# A Wayland session, with neither WAYLAND_DISPLAY nor DISPLAY: Qt and the
# check both go to wayland-0.
if command -v weston >/dev/null; then
    weston --no-config --backend=headless-backend.so --socket=wayland-0 --idle-time=0 \
        >"$work/weston.log" 2>&1 &
    other_pids="$other_pids $!"
    for _ in $(seq 100); do
        [ -S "$XDG_RUNTIME_DIR/wayland-0" ] && break
        sleep 0.05
    done
    [ -S "$XDG_RUNTIME_DIR/wayland-0" ] || fail "weston did not start: $(cat "$work/weston.log")"
    XDG_SESSION_TYPE=wayland QT_LOGGING_RULES=qt.qpa.plugin.debug=true \
        opens "Wayland session on wayland-0" $PROGRAM
    # The same without Qt's Wayland plugin: the line names the package.
    platforms="$(dirname "$(find /usr/lib -path '*/qt6/plugins/platforms/libqxcb.so' | head -n 1)")"
    if [ -d "$platforms" ] && unshare -m true 2>/dev/null; then
        mkdir "$work/platforms"
        cp "$platforms/libqxcb.so" "$platforms/libqoffscreen.so" "$work/platforms/"
        fails "Wayland session without the plugin" 2000 \
            "Varnholt could not reach the Wayland display wayland-0, the default one: Qt's Wayland platform plugin is not installed (package qt6-wayland), nor an X display: DISPLAY is not set." \
            unshare -m sh -c 'mount --bind "$0" "$1" && shift && exec "$@"' "$work/platforms" "$platforms" \
            env XDG_SESSION_TYPE=wayland $PROGRAM
    else
        echo "Wayland session without the plugin: skipped, a mount namespace needs root"
    fi
else
    echo "Wayland session: skipped, weston is not installed"
fi
echo PASS
