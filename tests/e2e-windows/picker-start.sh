#!/bin/sh
# Where Windows' folder picker opens, read back by choosing the folder it shows
# (".", typed), which the program then refuses by name: in the
# user's folder on a first search, and beside a remembered folder that lost
# the game, with that reason inside the picker (its controls' texts, read by
# another program), not in its title (wine's trace of the dialog's calls); and
# opened again after a refusal, with the refusal inside it.
. "$(dirname "$0")/wine-session.sh"
start_wine_session

# The open box's text, as Ctrl+C copies it.
box_text() {
    keys ctrl+c
    sleep 0.3
    wine "$CLIPBOARD_TEXT" 2>/dev/null | tr -d '\r'
}
# Opens the folder the picker shows and checks that it is refused by the name $1.
shows_folder() {
    wait_for_window '^Choose the SoF2 game folder' "the folder picker"
    xdotool type --delay 10 .
    keys Return
    wait_for_box Varnholt
    text="$(box_text)"
    printf '%s\n' "$text" | grep -qxF "$1 does not hold SoF2MP.exe. Choose the SoF2 game folder, the one holding SoF2MP.exe." ||
        fail "the picker did not open in $1: $text"
    keys Return
    # No main window yet to take the keyboard back: the picker opens again.
    for _ in $(seq 200); do
        xwininfo -id "$box" 2>/dev/null | grep -q "IsViewable" || return 0
        sleep 0.05
    done
    fail "the box stayed"
}
pick() {
    wait_for_window '^Choose the SoF2 game folder' "the folder picker"
    xdotool type --delay 10 "$(windows_path "$1")"
    keys Return
}

profile="$(wine cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')"
printf '%s' "$profile" | grep -q '^C:\\users\\' || fail "no user folder: $profile"

main_window=none
(cd "$elsewhere" && WINEDEBUG="$WINEDEBUG,trace+commdlg" exec wine "$PROGRAM" --find-game) \
    >"$work/program.log" 2>&1 &
app_pid=$!
title="Choose the SoF2 game folder (the one holding SoF2MP.exe)"
shows_folder "$profile"
# Opened again, the picker says why the folder was refused.
wait_for_window '^Choose the SoF2 game folder' "the folder picker"
wine "$CHILD_TEXTS" "$title" 2>/dev/null | tr -d '\r' >"$work/picker-texts"
grep -qxF "$profile does not hold SoF2MP.exe." "$work/picker-texts" ||
    fail "no refusal in the picker opened again: $(cat "$work/picker-texts")"
pick "$game"
wait_for_main_window
keys Return
press_ok_on_box Varnholt
quit_program
notes="$(grep -c 'fnAddText' "$work/program.log")"
[ "$notes" -eq 1 ] || fail "$notes notes in the pickers, where only the one opened again has a reason"

# The remembered folder has lost the game: the picker opens beside it and says why.
rm "$game/SoF2MP.exe"
main_window=none
(cd "$elsewhere" && WINEDEBUG="$WINEDEBUG,trace+commdlg" exec wine "$PROGRAM" --find-game) \
    >"$work/program.log" 2>&1 &
app_pid=$!
wait_for_window '^Choose the SoF2 game folder' "the folder picker"
note="The game folder $(windows_path "$game") no longer holds SoF2MP.exe"
wine "$CHILD_TEXTS" "$title" 2>/dev/null | tr -d '\r' >"$work/picker-texts"
grep -qxF "$note" "$work/picker-texts" || fail "no note \"$note\" in the picker: $(cat "$work/picker-texts")"
shows_folder "$(windows_path "$work")"
wait_for_window '^Choose the SoF2 game folder' "the folder picker"
keys Escape
wait_for_main_window
quit_program
grep -F 'fnSetTitle' "$work/program.log" | grep -v 'L"Select Folder"' | grep -vF "(L\"$title\")" &&
    fail "a picker not titled \"$title\""
echo PASS
