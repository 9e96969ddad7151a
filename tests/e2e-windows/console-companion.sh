#!/bin/sh
# varnholt.com beside varnholt.exe, as in the zip: "varnholt /?" typed at a
# command prompt runs it, and the help arrives at the prompt before the next
# command; a mistake goes to the error output with status 2; and a plain
# "varnholt" opens the window, which saves, and the prompt goes on once it
# is closed, with the program's status.
. "$(dirname "$0")/wine-session.sh"
: >"$game/SoF2MP.exe"
cp "$PROGRAM" "$game/varnholt.exe"
cp "$COMPANION" "$game/varnholt.com"
start_display
start_wine

(cd "$game" && wine cmd /c 'varnholt /? & echo NEXT-COMMAND') >"$work/out" 2>&1 ||
    fail "varnholt /? at the prompt failed: $(cat "$work/out")"
tr -d '\r' <"$work/out" >"$work/out.txt"
[ "$(sed -n 1p "$work/out.txt")" = "Usage: varnholt [options] [GAME_FOLDER]" ] ||
    fail "no usage first: $(head -n 3 "$work/out.txt")"
[ "$(tail -n 1 "$work/out.txt")" = NEXT-COMMAND ] || fail "the help came after the next command"

status=0
(cd "$game" && wine cmd /c 'varnholt --bogus') >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "varnholt --bogus: status $status"
grep -q "^ERROR: Invalid option - '--bogus'\." "$work/err" || fail "--bogus: $(cat "$work/err")"

(cd "$game" && exec wine cmd /c 'varnholt & echo NEXT-COMMAND') >"$work/program.log" 2>&1 &
app_pid=$!
wait_for_main_window
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$menu"
grep -q NEXT-COMMAND "$work/program.log" && fail "the prompt went on while the window was open"
quit_program
grep -q NEXT-COMMAND "$work/program.log" || fail "the prompt did not go on"
echo PASS
