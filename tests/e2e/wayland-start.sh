#!/bin/sh
# The program itself in a Wayland session with no X display: run by
# tests/window/wayland-session.sh, which provides the compositor. Left to
# choose its platform the way a desktop start does, it must pass its display
# check and open its window on Wayland, not end with the one-line message.
set -eu
app_pid=""
work="$(mktemp -d)"
trap '[ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/game"
: >"$work/game/SoF2MP.exe"
(cd "$work/game" && exec env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland \
    XDG_CONFIG_HOME="$work/config" QT_LOGGING_RULES=qt.qpa.plugin.debug=true \
    "$PROGRAM") >"$work/program.log" 2>&1 &
app_pid=$!
sleep 1
kill -0 "$app_pid" 2>/dev/null || {
    echo "FAIL: the program ended:" >&2
    cat "$work/program.log" >&2
    exit 1
}
grep -q 'Successfully loaded Qt platform plugin "wayland"' "$work/program.log" || {
    echo "FAIL: not on the wayland platform:" >&2
    cat "$work/program.log" >&2
    exit 1
}
echo PASS
