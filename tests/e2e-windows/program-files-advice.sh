#!/bin/sh
# A game under C:\Program Files whose menu folder Windows refuses to change
# (here made immutable, which refuses root too): the box gives the reason in
# Windows' own words, not the C runtime's, and names what helps for good: the
# game outside Program Files, or the exact icacls line that gives the player's
# account write access to the menu's folder, or to the nearest folder above it
# that exists. Read from the box with Ctrl+C.
. "$(dirname "$0")/wine-session.sh"
start_display
start_wine
pf_game="$WINEPREFIX/drive_c/Program Files/SoF2"
mkdir -p "$pf_game/base/mp/ui"
: >"$pf_game/SoF2MP.exe"
locked=""
trap 'status=$?; [ -z "$locked" ] || chattr -i "$locked" 2>/dev/null; (exit "$status"); finish_wine' EXIT
lock() {
    locked="$1"
    chattr +i "$locked" || fail "this test needs a file system that keeps the immutable flag (ext4, XFS, btrfs)"
}
unlock() {
    chattr -i "$locked"
    locked=""
}
# The open box's text, as Ctrl+C copies it; asked again while the clipboard is empty.
box_text() {
    for _ in 1 2 3 4 5; do
        keys ctrl+c
        sleep 0.3
        copied="$(wine "$CLIPBOARD_TEXT" 2>/dev/null | tr -d '\r')"
        [ -z "$copied" ] || break
    done
    printf '%s' "$copied"
}
account="$(id -un)"

# The game named by its folder, or by its 8.3 path as an old shortcut gives
# it, as cmd's %~s gives it (wine's short names are made from a hash).
printf '@for %%%%I in ("C:\\Program Files\\SoF2") do @echo %%%%~sI\r\n' >"$WINEPREFIX/drive_c/short.bat"
short_game="$(wine cmd /c 'C:\short.bat' 2>/dev/null | tr -d '\r')"
rm "$WINEPREFIX/drive_c/short.bat"
case "$short_game" in
'C:\Program Files\SoF2' | *' '*) fail "no short name for C:\\Program Files\\SoF2: $short_game" ;;
esac
for case in "base/mp/ui base\\mp\\ui long" ". _ long" ". _ short"; do
    refused="${case%% *}"
    named="${case#* }"
    named="${named% *}"
    by="${case##* }"
    shown='C:\Program Files\SoF2'
    [ "$by" = short ] && shown="$short_game"
    [ "$named" = _ ] || shown="$shown\\$named"
    [ "$refused" = . ] && rm -rf "$pf_game/base"
    lock "$pf_game/$refused"
    if [ "$by" = short ]; then
        start_program "$work" "$short_game"
    else
        start_program "$pf_game"
    fi
    keys Return
    wait_for_box Varnholt
    text="$(box_text)"
    keys Return
    wait_until_box_closed
    quit_program
    unlock
    for wanted in "icacls \"$shown\" /grant \"$account:(OI)(CI)M\"" "outside Program Files" \
        "only administrators"; do
        case "$text" in
        *"$wanted"*) ;;
        *) fail "refused in $refused, the box does not say '$wanted': $text" ;;
        esac
    done
    case "$text" in
    *"Permission denied"* | *"Run as administrator"*) fail "refused in $refused, the box says: $text" ;;
    esac
done
echo PASS
