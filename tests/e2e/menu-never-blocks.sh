#!/bin/sh
# Menus that would keep a blocking reader waiting for ever: a FIFO, a link to a
# FIFO that a writer holds open without writing, a link to a device that never
# ends, and (as an unprivileged user) a link to the kernel's message queue. The
# window appears each time with the lists empty, and what the menu was stays.
. "$(dirname "$0")/session.sh"
: >"$game/SoF2MP.exe"
mkdir -p "$(dirname "$menu")"
start_display

# Opens the window, checks that no message came with it, and leaves.
open_quietly_and_quit() {
    start_program
    sleep 0.3
    others="$(xdotool search --onlyvisible --name '^Varnholt$' | grep -vx "$main_window" || true)"
    [ -z "$others" ] || fail "$1: a message came with the window"
    quit_program
    echo "$1: the window appeared"
}

mkfifo "$menu"
open_quietly_and_quit "a FIFO"
[ -p "$menu" ] || fail "the FIFO was replaced"

rm "$menu"
mkfifo "$work/fifo"
ln -s "$work/fifo" "$menu"
open_quietly_and_quit "a link to a FIFO"

# Read and write ends both open here: a reader that opened it would wait for data.
exec 3<>"$work/fifo"
open_quietly_and_quit "a link to a FIFO held open"
exec 3>&-

ln -sf /dev/zero "$menu"
open_quietly_and_quit "a link to /dev/zero"

# Root could read /proc/kmsg, and would take the kernel's messages from whoever
# collects them; the player cannot open it and is told so.
ln -sf /proc/kmsg "$menu"
if [ "$(id -u)" -eq 0 ]; then
    chown -R -h nobody:nogroup "$game"
    cp "$PROGRAM" "$work/varnholt"
    chmod 755 "$work"
    PROGRAM="setpriv --reuid=nobody --regid=nogroup --clear-groups $work/varnholt"
fi
start_program
press_ok_on_box Varnholt
quit_program
echo "a link to /proc/kmsg: the window appeared, with the reason it could not be read"
echo PASS
