#!/bin/sh
# Windows' own folder picker, driven by keys: Escape in it leaves the program
# on the folder it was started in, which holds no game; OK then opens the
# picker again, a folder without the game typed there is refused and the
# picker opens again, and the game folder typed then is saved into.
. "$(dirname "$0")/wine-session.sh"
start_wine_session

pick() {
    wait_for_window '^Choose the SoF2 game folder' "the folder picker"
    xdotool type --delay 10 "$(windows_path "$1")"
    keys Return
}

# Wine's trace of the dialog's calls tells its picker from the program's own chooser.
(cd "$elsewhere" && WINEDEBUG="$WINEDEBUG,trace+commdlg" exec wine "$PROGRAM" --find-game) \
    >"$work/program.log" 2>&1 &
app_pid=$!
wait_for_window '^Choose the SoF2 game folder' "the folder picker"
keys Escape
wait_for_main_window
keys Return
pick "$elsewhere"
wait_for_box Varnholt
keys Return
pick "$game"
wait_for_box Varnholt
keys Return
wait_until_box_closed
same_bytes "$FIXTURES/default.menu" "$menu"
quit_program
# Three pickers, each for folders of the file system and with the program's title.
options="$(sed -n 's/.*fnSetOptions [0-9A-Fa-f]* (\(0x[0-9a-f]*\)).*/\1/p' "$work/program.log")"
[ "$(echo "$options" | wc -l)" -eq 3 ] || fail "not three pickers: $options"
for value in $options; do
    # FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM
    [ $((value & 0x60)) -eq $((0x60)) ] || fail "not a picker of file system folders: $value"
done
titled="$(grep -c 'fnSetTitle .*(L"Choose the SoF2 game folder (the one holding SoF2MP.exe)")' "$work/program.log")"
[ "$titled" -eq 3 ] || fail "$titled pickers with the program's title"
[ -z "$(ls -A "$elsewhere")" ] || fail "written where it was started: $(ls -A "$elsewhere")"
echo PASS
