#!/bin/sh
# The portable folder's desktop entries, in a folder whose name holds every
# character the Desktop Entry specification makes special (& | $ ` " ' \ %
# and spaces). The folder's own entry, launched as a file manager launches
# it, runs the folder's program in the folder; add-to-menu writes a valid
# entry whose command parses back to the folder's program with --find-game,
# and an icon, and --remove takes both away.
# Usage: menu-entry.sh PACKAGING_PORTABLE_FOLDER ICON
set -eu
sources="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
python=/usr/bin/python3
"$python" -c 'import gi' 2>/dev/null || { echo "python3-gi missing"; exit 77; }
command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate missing"; exit 77; }

# Lays out the folder $1 as the package does, with a stand-in program that
# says where and how it was started.
lay_out() {
    folder="$1"
    mkdir -p "$folder"
    cp "$sources/varnholt.desktop" "$folder/varnholt.desktop"
    cp "$sources/add-to-menu.sh" "$folder/add-to-menu"
    cp "$icon_file" "$folder/varnholt.png"
    cat >"$folder/varnholt" <<'PROGRAM'
#!/bin/sh
{ printf '%s\n' "$0" "$PWD"; printf '%s\n' "$@"; } >"$RAN"
PROGRAM
    chmod 755 "$folder/varnholt" "$folder/add-to-menu"
}
icon_file="$2"
RAN="$work/ran"
export RAN
XDG_DATA_HOME="$work/data"
export XDG_DATA_HOME
entry="$XDG_DATA_HOME/applications/varnholt.desktop"
icon="$XDG_DATA_HOME/icons/hicolor/256x256/apps/varnholt.png"

# Launched from a desktop entry file as GLib's file managers and menus do.
launch() {
    rm -f "$RAN"
    (cd / && "$python" -c '
import sys, gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio
info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
if info is None or not info.launch([], None):
    sys.exit("not launched: " + sys.argv[1])
' "$1")
    for _ in $(seq 100); do
        [ -s "$RAN" ] && return 0
        sleep 0.05
    done
    fail "$1 started nothing"
}

# A % takes another way through the entry than the other characters.
for name in "Games & Mods | \$HOME \`id\` \"SoF2\" it's \\x" "100% %f %%k \\% '%'"; do
    lay_out "$work/$name"
    desktop-file-validate "$folder/varnholt.desktop" || fail "the folder's entry is not valid"
    launch "$folder/varnholt.desktop"
    [ "$(cat "$RAN")" = "$(printf '%s\n%s' ./varnholt "$folder")" ] ||
        fail "the folder's entry ran: $(cat "$RAN")"

    (cd / && "$folder/add-to-menu") >/dev/null || fail "add-to-menu failed"
    desktop-file-validate "$entry" || fail "the menu's entry is not valid"
    cmp -s "$folder/varnholt.png" "$icon" || fail "no icon at $icon"
    grep -qx 'Icon=varnholt' "$entry" || fail "the entry's icon: $(grep '^Icon=' "$entry")"
    launch "$entry"
    [ "$(cat "$RAN")" = "$(printf '%s\n%s\n%s' "$folder/varnholt" / --find-game)" ] ||
        fail "the menu's entry ran: $(cat "$RAN")"

    "$folder/add-to-menu" --remove >/dev/null || fail "add-to-menu --remove failed"
    [ ! -e "$entry" ] && [ ! -e "$icon" ] || fail "--remove left the entry or the icon"
done
echo PASS
