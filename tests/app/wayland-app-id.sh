#!/bin/sh
# The window's Wayland app id is its desktop entry's id, varnholt, by which the
# compositor finds the entry's icon; also for a program file of another name
# (a copy renamed, a link), from which Qt would otherwise make the id. Run by
# tests/window/wayland-session.sh, which provides the compositor.
set -eu
app_pid=""
work="$(mktemp -d)"
trap '[ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/game"
: >"$work/game/SoF2MP.exe"
cp "$PROGRAM" "$work/Varnholt-1.0"
(cd "$work/game" && exec env QT_QPA_PLATFORM=wayland XDG_CONFIG_HOME="$work/config" \
    WAYLAND_DEBUG=client "$work/Varnholt-1.0") >"$work/program.log" 2>&1 &
app_pid=$!
for _ in $(seq 100); do
    grep -q 'set_app_id' "$work/program.log" && break
    sleep 0.05
done
grep -q 'xdg_toplevel@[0-9]*\.set_app_id("varnholt")' "$work/program.log" || {
    echo "FAIL: the window's app id: $(grep -o 'set_app_id([^)]*)' "$work/program.log")" >&2
    exit 1
}
echo PASS
