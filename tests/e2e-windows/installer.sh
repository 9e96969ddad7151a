#!/bin/sh
# The per-user installer's round trip under wine, as packaging/windows/
# make-msi.sh builds it from this varnholt.exe: a quiet install without
# administrator into %LOCALAPPDATA%\Programs\Varnholt, the Start menu entry
# and what it starts (read from the .lnk as Explorer reads it), a start from
# that entry that finds no game and so asks for it, a save that remembers the
# game folder, the entry in Apps & features (wine keeps it under HKLM, Windows
# for a per-user package under the player's own key), and the uninstall, after
# which only the player's menu is left; then the same install with Windows
# Installer's window, as a double click on the package gives.
. "$(dirname "$0")/wine-session.sh"
start_wine_session

sh "$MAKE_MSI" "$PROGRAM" "$QT_PREFIX" "$VERSION" "$work/varnholt.msi" ||
    fail "the installer could not be built"
product="$(msiinfo export "$work/varnholt.msi" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p')"
[ -n "$product" ] || fail "no product code in the installer"
# For this user alone: a package for all users would need an administrator.
msiinfo export "$work/varnholt.msi" Property | grep -q '^ALLUSERS' && fail "the installer is for all users"

windows_variable() {
    wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'
}
programs="$(winepath -u "$(windows_variable LOCALAPPDATA)\\Programs")"
installed="$programs/Varnholt"
start_menu="$(windows_variable APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs"
shortcut="$start_menu\\Varnholt.lnk"
[ ! -e "$programs" ] || fail "the fresh prefix already has $programs"
registry_key() {
    wine reg query "$1" /s 2>/dev/null | tr -d '\r'
}
key_exists() {
    wine reg query "$1" >/dev/null 2>&1
}
arp="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"

wine msiexec /i "$(windows_path "$work/varnholt.msi")" /qn || fail "the quiet install failed"
for file in varnholt.exe varnholt.com Varnholt-README.txt Varnholt-LICENSE.txt Varnholt-THIRD-PARTY-NOTICES.txt Varnholt-FILES.txt; do
    [ -f "$installed/$file" ] || fail "not installed: $file"
done
cmp "$PROGRAM" "$installed/varnholt.exe" || fail "the installed varnholt.exe is not the one built"
wine "$SHORTCUT_TARGET" "$shortcut" 2>/dev/null | tr -d '\r' >"$work/shortcut"
windows_installed="$(windows_variable LOCALAPPDATA)\\Programs\\Varnholt"
printf '%s\n' "$windows_installed\\varnholt.exe" --find-game "$windows_installed\\" >"$work/expected-shortcut"
cmp -s "$work/expected-shortcut" "$work/shortcut" ||
    fail "the Start menu entry starts: $(cat "$work/shortcut"); expected: $(cat "$work/expected-shortcut")"
registry_key "$arp" >"$work/arp"
for wanted in "DisplayName    REG_SZ    Varnholt" "DisplayVersion    REG_SZ    $VERSION" \
    "Publisher    REG_SZ    The Varnholt developers" "radio menus and their copies stay"; do
    grep -qF "$wanted" "$work/arp" || fail "Apps & features lacks \"$wanted\": $(cat "$work/arp")"
done

# Started from the entry, elsewhere and with no game to be found: it asks.
main_window=""
(cd "$elsewhere" && exec wine start /wait "$shortcut") >"$work/program.log" 2>&1 &
app_pid=$!
wait_for_window '^Choose the SoF2 game folder' "the folder picker, from the Start menu entry"
xdotool type --delay 10 "$(windows_path "$game")"
keys Return
wait_for_main_window
keys Return
press_ok_on_box Varnholt
quit_program
same_bytes "$FIXTURES/default.menu" "$menu"
registry_key 'HKCU\Software\Varnholt' | grep -q GameFolder || fail "the game folder was not remembered"

# The entry's start hands the program on and ends before it; a running
# program's file would stay, as on Windows. Wine shows its processes to Linux
# by their Windows paths, and this prefix's by their environment.
entry_program_running() {
    for pid in $(pgrep -f 'Programs.Varnholt.varnholt\.exe'); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
    done
    return 1
}
for _ in $(seq 200); do
    entry_program_running || break
    sleep 0.05
done
entry_program_running && fail "the program started from the entry is still running"
wine msiexec /x "$(windows_path "$work/varnholt.msi")" /qn || fail "the uninstall failed"
[ ! -e "$programs" ] || fail "left after the uninstall: $(find "$programs")"
[ ! -e "$(winepath -u "$shortcut")" ] || fail "the Start menu entry is left"
key_exists 'HKCU\Software\Varnholt' && fail "the settings are left: $(registry_key 'HKCU\Software\Varnholt')"
key_exists "$arp" && fail "Apps & features still lists it"
# The player's own: the menu the save wrote.
same_bytes "$FIXTURES/default.menu" "$menu"
[ "$(cd "$game" && find . | sort | tr '\n' ' ')" = ". ./SoF2MP.exe ./base ./base/mp ./base/mp/ui ./base/mp/ui/ingame_radio.menu " ] ||
    fail "the game folder holds: $(cd "$game" && find . | sort | tr '\n' ' ')"

# Double-clicked, with Windows Installer's own progress window: nothing to
# answer, and the same install.
wine msiexec /i "$(windows_path "$work/varnholt.msi")" || fail "the install with its window failed"
cmp "$PROGRAM" "$installed/varnholt.exe" || fail "the install with its window did not install varnholt.exe"
[ -e "$(winepath -u "$shortcut")" ] || fail "the install with its window made no Start menu entry"
wine msiexec /x "$(windows_path "$work/varnholt.msi")" /qn || fail "the second uninstall failed"
[ ! -e "$programs" ] || fail "left after the second uninstall: $(find "$programs")"
echo PASS
