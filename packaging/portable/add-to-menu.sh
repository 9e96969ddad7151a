#!/bin/sh
# Adds the Varnholt of this folder to the desktop's menu: the folder's desktop
# entry made to start this folder's program with --find-game, and its icon,
# in the user's own data folder. With --remove, takes both away again.
# Usage: ./add-to-menu [--remove]
set -eu
data="${XDG_DATA_HOME:-$HOME/.local/share}"
entry="$data/applications/varnholt.desktop"
icon="$data/icons/hicolor/256x256/apps/varnholt.png"
case "${1:-}" in
--remove)
    rm -f "$entry" "$icon"
    echo "Varnholt is no longer in the menu."
    exit 0
    ;;
"") ;;
*)
    echo "usage: $0 [--remove]" >&2
    exit 2
    ;;
esac

# The folder's path as the system has it; a name ending in a line break would
# lose it here, and is refused below with any other.
here="$(cd "$(dirname "$0")" && pwd -P)"
newline='
'
case "$here" in
*"$newline"*)
    echo "A desktop entry cannot name a folder whose name holds a line break: $here" >&2
    exit 1
    ;;
esac
if ! printf '%s' "$here" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
    echo "A desktop entry is UTF-8, and this folder's name is not: rename the folder first." >&2
    exit 1
fi
# Exec's arguments, each quoted: inside the quotes a backslash goes before
# each ", `, $ and \; the value is then escaped as any value of the file is
# (\ as \\). No % reaches here: the Desktop Entry Specification would double it, and GLib
# would then look for the program under the doubled name (below).
exec_argument() {
    printf '"%s"' "$(printf '%s' "$1" | sed 's/[\\"`$]/\\&/g')" | sed 's/\\/\\\\/g'
}
program="$here/varnholt"
case "$program" in
*%*)
    # GLib looks for the program under its name before it undoubles a %,
    # and so would drop the entry: the shell is started instead, and printf
    # spells each % of the name as \045.
    spelt="$(printf '%s' "$program" | sed 's/\\/\\\\/g; s/%/\\045/g; s/'"'"'/'"'\\\\''"'/g')"
    command="sh -c $(exec_argument "exec \"\$(printf '$spelt')\" --find-game")"
    ;;
*) command="$(exec_argument "$program") --find-game" ;;
esac

mkdir -p "$(dirname "$entry")" "$(dirname "$icon")"
cp "$here/varnholt.png" "$icon.new"
mv "$icon.new" "$icon"
sed "s|^Exec=.*|Exec=$(printf '%s' "$command" | sed 's/[|&\\]/\\&/g')|" \
    "$here/varnholt.desktop" >"$entry.new"
mv "$entry.new" "$entry"
echo "Varnholt is in the menu now (with the games); ./add-to-menu --remove takes it out."
