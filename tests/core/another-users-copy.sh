#!/bin/sh
# Runs the Windows core tests' WindowsOwner cases on a game folder where
# another user has copied the player's hand-made menu to the copy's name: wine
# reports a file of another Unix user as someone else's, and only root, outside
# wine, can give one to another user.
set -eu
tests=$1
if [ "$(id -u)" != 0 ]; then
    echo "skipped: only root can give a file to another user"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ui="$work/game/base/mp/ui"
mkdir -p "$ui"
: >"$work/game/SoF2MP.exe"
printf 'a hand-made menu\n' >"$ui/ingame_radio.menu"
cp "$ui/ingame_radio.menu" "$ui/ingame_radio.menu.bak"
chown nobody "$ui/ingame_radio.menu.bak"
VARNHOLT_ANOTHER_USERS_COPY=$(winepath -w "$work/game")
export VARNHOLT_ANOTHER_USERS_COPY
wine "$tests" --gtest_filter='WindowsOwner.*'
