#!/bin/sh
# Menu files that are not what the program wrote: one line of 300 MB, a file of
# NUL bytes, and (as an unprivileged user) a file that cannot be opened. The
# window opens each time with the reader's result, and peak memory does not
# follow the file's size. A file far larger than any menu is neither read to
# its end nor replaced: the window says so at the start and at the save.
. "$(dirname "$0")/session.sh"
: >"$game/SoF2MP.exe"
mkdir -p "$(dirname "$menu")"
start_display

peak_kib() {
    awk '/^VmHWM/ { print $2 }' "/proc/$app_pid/status"
}

# Opens the window on the current menu file, records its start-up time and peak
# memory, then saves with Enter and leaves. With "too-large", the window first
# says that the file is too large to be a radio menu.
open_save_and_quit() {
    started="$(date +%s%N)"
    start_program
    if [ "${2:-}" = too-large ]; then
        press_ok_on_box Varnholt
    fi
    shown="$(date +%s%N)"
    peak="$(peak_kib)"
    echo "$1: window after $(((shown - started) / 1000000)) ms, peak memory $((peak / 1024)) MiB"
    keys Return
    press_ok_on_box Varnholt
    quit_program
}

cp "$FIXTURES/default-all-chosen.menu" "$menu"
open_save_and_quit "6 KB menu"
baseline="$peak"
same_bytes "$FIXTURES/default-all-chosen.menu" "$menu"

# A command line that never ends: no slot can match, so the defaults come back.
{
    printf '\t\t\t\texec "cmd vsay_team '
    head -c 300000000 /dev/zero | tr '\0' 'a'
} >"$menu"
open_save_and_quit "300 MB single line" too-large
[ $((peak - baseline)) -lt 20480 ] || fail "peak memory grew by $(((peak - baseline) / 1024)) MiB"
[ "$(stat -c %s "$menu")" -eq 300000024 ] || fail "the 300 MB file was replaced"

head -c 30000000 /dev/zero >"$menu"
open_save_and_quit "30 MB of NUL bytes" too-large
[ $((peak - baseline)) -lt 20480 ] || fail "peak memory grew by $(((peak - baseline) / 1024)) MiB"
[ "$(stat -c %s "$menu")" -eq 30000000 ] || fail "the 30 MB file was replaced"

# Just under the limit: read and replaced as ever.
head -c 1000000 /dev/zero >"$menu"
open_save_and_quit "1 MB of NUL bytes"
same_bytes "$FIXTURES/default.menu" "$menu"

# A menu its user may not read: the program says so, opens with the defaults,
# and refuses to replace a file without write permission.
cp "$FIXTURES/default-all-chosen.menu" "$menu"
chmod 000 "$menu"
if [ "$(id -u)" -eq 0 ]; then
    # Root reads anything: run the program as "nobody", from a copy it can reach.
    chown -R nobody:nogroup "$game"
    cp "$PROGRAM" "$work/varnholt"
    chmod 755 "$work"
    PROGRAM="setpriv --reuid=nobody --regid=nogroup --clear-groups $work/varnholt"
fi
start_program
press_ok_on_box Varnholt # the message that the menu could not be read
keys Return
press_ok_on_box Varnholt # the message that the save was refused
quit_program
chmod 600 "$menu"
same_bytes "$FIXTURES/default-all-chosen.menu" "$menu"
echo PASS
