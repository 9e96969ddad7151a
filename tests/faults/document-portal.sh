#!/bin/sh
# The real save in a game folder reached through the desktop's document portal
# (the FUSE drive a sandboxed program gets for a folder picked through the
# portal), run by the system's own xdg-document-portal on a private session
# bus:
#   document-portal.sh SAVE_TOOL
# There the drive takes no locks, refuses O_NOFOLLOW on every file already
# there, and exchanges names and makes hard links. Through it: a first save
# makes the folders, a save by rename, a hand-made menu kept as its numbered
# copies, a save in place of a menu with a second hard link, a start after a
# save in place killed midway puts the old menu back from the journal, and two
# saves at once take turns; a leftover of a killed save is left as it is.
# Skipped (77) with the reason where the portal or FUSE is missing.
set -eu

tool="$1"
portal=/usr/libexec/xdg-document-portal

skip() {
    echo "SKIPPED: $*" >&2
    exit 77
}
[ -x "$portal" ] || skip "$portal is missing (package xdg-desktop-portal)"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is missing (package dbus)"
[ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import gi' 2>/dev/null ||
    skip "python3-gi is missing"
command -v fusermount3 >/dev/null || skip "fusermount3 is missing (package fuse3)"
[ -r /dev/fuse ] && [ -w /dev/fuse ] || skip "/dev/fuse cannot be opened here"

work="$(mktemp -d)"
bus_pid=""
portal_pid=""
cleanup() {
    [ -z "$portal_pid" ] || kill "$portal_pid" 2>/dev/null || true
    [ -z "$portal_pid" ] || wait "$portal_pid" 2>/dev/null || true
    fusermount3 -u -z "$XDG_RUNTIME_DIR/doc" 2>/dev/null || true
    [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" 2>"$work/bus.log" &
bus_pid=$!
for _ in $(seq 100); do
    [ -s "$work/bus" ] && break
    sleep 0.05
done
[ -s "$work/bus" ] || skip "the session bus did not start: $(cat "$work/bus.log")"
DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$work/bus")"
export DBUS_SESSION_BUS_ADDRESS
"$portal" >"$work/portal.log" 2>&1 &
portal_pid=$!

# The game folder as a sandboxed program would get it: exported as a folder
# to the portal, which shows it below $XDG_RUNTIME_DIR/doc/<id>/.
real="$work/SoF2 Gold"
mkdir -p "$real"
: >"$real/SoF2MP.exe"
id=""
for _ in $(seq 100); do
    id="$(/usr/bin/python3 - "$real" 2>"$work/export.log" <<'PYTHON'
import os
import sys

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
folder = os.open(sys.argv[1], os.O_PATH | os.O_DIRECTORY | os.O_CLOEXEC)
fds = Gio.UnixFDList.new()
fds.append(folder)
REUSE_EXISTING, EXPORT_DIRECTORY = 1, 8
reply, _ = bus.call_with_unix_fd_list_sync(
    "org.freedesktop.portal.Documents", "/org/freedesktop/portal/documents",
    "org.freedesktop.portal.Documents", "AddFull",
    GLib.Variant("(ahusas)", ([0], REUSE_EXISTING | EXPORT_DIRECTORY, "", [])),
    GLib.VariantType("(asa{sv})"), Gio.DBusCallFlags.NONE, 5000, fds, None)
print(reply.unpack()[0][0])
PYTHON
)" && break
    sleep 0.1
done
[ -n "$id" ] || skip "the document portal did not export a folder: $(cat "$work/export.log" "$work/portal.log")"
game="$XDG_RUNTIME_DIR/doc/$id/SoF2 Gold"
[ -e "$game/SoF2MP.exe" ] || skip "the exported folder is not under the portal's drive: $(ls -la "$XDG_RUNTIME_DIR/doc/$id")"
# The drive must be the portal's, or the test would only repeat the others.
grep -q " $XDG_RUNTIME_DIR/doc fuse.portal " /proc/mounts ||
    fail "the portal's drive is not mounted at $XDG_RUNTIME_DIR/doc"
ui="$game/base/mp/ui"
menu="$ui/ingame_radio.menu"

for variant in 1 2 3 4; do
    "$tool" print "$variant" >"$work/menu$variant"
done
tr -d '\r' <"$work/menu1" >"$work/hand-made"
tr -d '\r' <"$work/menu3" >"$work/second-hand-made"

# strace with the save under it; LeakSanitizer cannot work under ptrace.
traced() {
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -o /dev/null "$@"
}

listing() {
    (cd "$ui" && ls -A | tr '\n' ' ')
}

# save VARIANT CASE: the save succeeds and leaves that menu, seen through the
# portal and in the real folder alike.
save() {
    if ! "$tool" save "$game" "$1" 2>"$work/said"; then
        fail "$2: the save failed: $(cat "$work/said")"
    elif ! cmp -s "$menu" "$work/menu$1"; then
        fail "$2: the menu is not the one saved"
    elif ! cmp -s "$real/base/mp/ui/ingame_radio.menu" "$work/menu$1"; then
        fail "$2: the real folder does not hold the menu saved"
    fi
}

save 2 "a first save"
[ "$(listing)" = "ingame_radio.menu " ] || fail "a first save: left $(listing)"
"$tool" start "$game" 2>"$work/said"
[ ! -s "$work/said" ] || fail "the start said: $(cat "$work/said")"

save 1 "a save by rename"
[ "$(listing)" = "ingame_radio.menu " ] || fail "a save by rename: left $(listing)"

cp "$work/hand-made" "$menu"
save 2 "over a hand-made menu"
cmp -s "$menu.bak" "$work/hand-made" || fail "the hand-made menu was not kept as .bak"
cp "$work/second-hand-made" "$menu"
save 1 "over a second hand-made menu"
cmp -s "$menu.bak" "$work/hand-made" || fail "the first copy was not kept"
cmp -s "$menu.2.bak" "$work/second-hand-made" || fail "the second hand-made menu was not kept as .2.bak"
[ "$(listing)" = "ingame_radio.menu ingame_radio.menu.2.bak ingame_radio.menu.bak " ] ||
    fail "over hand-made menus: left $(listing)"
rm "$menu.bak" "$menu.2.bak"

# A second hard link: saved in place, both names see the new menu.
ln "$menu" "$game/second.menu"
save 2 "in place"
cmp -s "$game/second.menu" "$work/menu2" || fail "in place: the second name does not see the new menu"

# Killed in place before the cut to length, the longer old menu torn: the
# next start puts it back from the journal, and says so.
if command -v strace >/dev/null; then
    save 1 "in place, the longer menu"
    status=0
    traced -e trace=ftruncate -e inject=ftruncate:signal=KILL:when=1 \
        "$tool" save "$game" 2 2>/dev/null || status=$?
    [ "$status" -eq 137 ] || fail "in place: the save was not killed before its cut (status $status)"
    cmp -s "$menu" "$work/menu1" && fail "in place: the killed save left the old menu whole"
    "$tool" start "$game" 2>"$work/said"
    cmp -s "$menu" "$work/menu1" || fail "in place: the start did not put the old menu back"
    grep -q "cut short" "$work/said" || fail "in place: the old menu was put back without a word"
    save 2 "in place, after the journal"
    [ -z "$(find "$XDG_STATE_HOME" -name '*.journal')" ] || fail "a journal was left: $(ls -R "$XDG_STATE_HOME")"
fi
rm "$game/second.menu"

# Killed before its rename, a save leaves its temporary file: the next save
# goes through, and leaves it, which on a drive without locks cannot be told
# from that of a save still writing.
if command -v strace >/dev/null; then
    status=0
    traced -e trace=rename,renameat,renameat2 \
        -e inject=rename,renameat,renameat2:signal=KILL:when=1 \
        "$tool" save "$game" 1 2>/dev/null || status=$?
    [ "$status" -eq 137 ] || fail "a leftover: the save was not killed before its rename (status $status)"
    cmp -s "$menu" "$work/menu2" || fail "a leftover: the save killed before its rename changed the menu"
    leftover="$(cd "$ui" && ls -A | grep '^ingame_radio\.menu\.varnholt-.*\.tmp$')" ||
        fail "a leftover: the killed save left no temporary file"
    save 3 "after a leftover"
    cmp -s "$ui/$leftover" "$work/menu1" || fail "a leftover: it was changed"
    rm -f "$ui/$leftover"
fi

# Two processes saving at once take turns: each save succeeds, and the menu
# is one of the two.
"$tool" save "$game" 3 20 2>"$work/said3" &
first=$!
"$tool" save "$game" 4 20 2>"$work/said4" || fail "saves at once: $(sort -u "$work/said4")"
wait "$first" || fail "saves at once: $(sort -u "$work/said3")"
cmp -s "$menu" "$work/menu3" || cmp -s "$menu" "$work/menu4" ||
    fail "saves at once: the menu is damaged ($(wc -c <"$menu") bytes)"
[ "$(listing)" = "ingame_radio.menu " ] || fail "saves at once: left $(listing)"

[ "$failures" -eq 0 ]
