#!/bin/sh
# The command line as a Windows player meets it. With output to a pipe (a
# command prompt's redirection), /? is --help and a mistake names a non-ASCII
# folder as typed, in UTF-8; the usage lists /? and names no wine, and a
# mistake is worded as Windows' tools word it, apart from the usage. Started
# the way Explorer or a shortcut starts it (no console, no standard handles),
# help and a mistake each show a box captioned "Varnholt", and the program
# ends with the status it has elsewhere.
. "$(dirname "$0")/wine-session.sh"
start_display
start_wine

status=0
(cd "$game" && wine "$PROGRAM" '/?') >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || fail "/?: status $status"
grep -q '^Usage: .*\[options\] \[GAME_FOLDER\]' "$work/out" || fail "/? printed no usage: $(cat "$work/out")"
grep -qF '/?' "$work/out" || fail "the usage does not list /?: $(cat "$work/out")"
! grep -qi 'wine' "$work/out" || fail "the usage names wine on Windows: $(grep -i wine "$work/out")"

# A mistake as Windows' own tools word it, then a blank line, then the usage.
status=0
(cd "$game" && wine "$PROGRAM" --bogus) >"$work/out" 2>"$work/err" || status=$?
tr -d '\r' <"$work/err" >"$work/err.txt"
[ "$status" -eq 2 ] || fail "--bogus: status $status"
[ "$(sed -n 1p "$work/err.txt")" = "ERROR: Invalid option - '--bogus'." ] ||
    fail "--bogus is told as: $(sed -n 1p "$work/err.txt")"
[ -z "$(sed -n 2p "$work/err.txt")" ] && sed -n 3p "$work/err.txt" | grep -q '^Usage: ' ||
    fail "the usage is not set apart from the mistake: $(head -n 3 "$work/err.txt")"

missing="$(printf 'C:\\Spiele \303\244\303\266\303\237 \345\205\265\345\243\253')"
status=0
(cd "$game" && wine "$PROGRAM" "$missing") >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "a missing folder: status $status"
grep -qF "No such folder: $missing" "$work/err" || fail "the folder is not named as typed: $(head -n 1 "$work/err")"

main_window=""
for case in "--bogus 2" "--help 0"; do
    option="${case% *}"
    expected="${case#* }"
    (cd "$game" && exec wine "$DETACHED_START" "$(windows_path "$PROGRAM")" "$option") \
        >"$work/program.log" 2>&1 &
    app_pid=$!
    wait_for_box Varnholt
    keys Return
    status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq "$expected" ] || fail "$option without a console: status $status, not $expected"
done
echo PASS
