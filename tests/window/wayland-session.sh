#!/bin/sh
# Runs a Qt Test program on the wayland platform under a private headless
# Weston compositor, in a runtime folder of its own; the compositor is stopped
# however the test ends.
# Usage: wayland-session.sh PROGRAM [ARGUMENTS]
set -eu
runtime="$(mktemp -d)"
chmod 700 "$runtime"
compositor=""
cleanup() {
    [ -z "$compositor" ] || kill "$compositor" 2>/dev/null || true
    [ -z "$compositor" ] || wait "$compositor" 2>/dev/null || true
    rm -rf "$runtime"
}
trap cleanup EXIT
XDG_RUNTIME_DIR="$runtime" weston --no-config --backend=headless-backend.so \
    --socket=varnholt-test --idle-time=0 >"$runtime/weston.log" 2>&1 &
compositor=$!
waited=0
until [ -S "$runtime/varnholt-test" ]; do
    if ! kill -0 "$compositor" 2>/dev/null || [ "$waited" -ge 100 ]; then
        echo "FAIL: the compositor did not start:" >&2
        cat "$runtime/weston.log" >&2
        exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
done
# Under the sanitizers: the Wayland libraries' own leaks are left out, found by
# their frames in full stacks (the fast unwinder stops inside them).
cp "$(dirname "$0")/wayland-leaks.supp" "$runtime/"
if [ -n "${ASAN_OPTIONS:-}" ]; then
    ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
    LSAN_OPTIONS="suppressions=$runtime/wayland-leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export ASAN_OPTIONS LSAN_OPTIONS
fi
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=varnholt-test QT_QPA_PLATFORM=wayland \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "$@"
