#!/bin/sh
# A shortcut's or a batch file's quoted folder that ends in a backslash,
# "C:\Games\SoF2\", which Windows' rules hand over as C:\Games\SoF2" (\" is a
# quote there): the program opens on that folder and saves into it.
. "$(dirname "$0")/wine-session.sh"
start_wine_session
printf '"%s" "%s\\"\r\n' "$(windows_path "$PROGRAM")" "$(windows_path "$game")" >"$elsewhere/open-game.bat"
(cd "$elsewhere" && exec wine cmd /c open-game.bat) >"$work/program.log" 2>&1 &
app_pid=$!
wait_for_main_window
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
quit_program

echo PASS
