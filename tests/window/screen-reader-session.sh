#!/bin/sh
# Runs a Qt Test program on X11 (a private Xvfb) with a session bus of its own
# and the screen readers' bus started on it, as a desktop with a screen reader
# has them: the toolkit's bridge to screen readers is then active, and the
# test sees what the bridge is given. Everything ends with the session bus.
# Usage: screen-reader-session.sh PROGRAM [ARGUMENTS]
set -eu
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/../../scripts/private-display.sh"
start_private_display "$work" || {
    echo "FAIL: no display" >&2
    exit 1
}
unset DBUS_SESSION_BUS_ADDRESS
QT_QPA_PLATFORM=xcb
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_QPA_PLATFORM QT_LINUX_ACCESSIBILITY_ALWAYS_ON
# shellcheck disable=SC2016 # expanded by the inner shell
dbus-run-session -- sh -c 'dbus-send --session --dest=org.a11y.Bus --print-reply \
    /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null && "$@"' sh "$@"
