#!/bin/sh
# A remembered game folder on a share that has stopped answering (a FUSE file
# system whose every look-up sleeps for an hour): started as the desktop entry
# does, the program gives up on it as the search gives up on such a place, so
# the folder chooser opens at once; the chooser taken into the share lists
# nothing and closes at once; and the looks left in the dead share keep neither
# the window nor the end of the program waiting.
. "$(dirname "$0")/session.sh"
HOME="$work/home"
export HOME
mkdir "$HOME"
share="$work/share"
share_pid=""

skip() {
    echo "SKIP: $*"
    exit 77
}
# The share goes before the work folder is removed, which would sleep in it.
stop_share() {
    umount -l "$share" 2>/dev/null || fusermount3 -u -z "$share" 2>/dev/null || true
    [ -z "$share_pid" ] || kill -9 "$share_pid" 2>/dev/null || true
}
trap 'status=$?; stop_share; (exit "$status"); finish' EXIT

[ -n "${SLEEPING_SHARE:-}" ] || skip "built without libfuse3"
[ -r /dev/fuse ] && [ -w /dev/fuse ] || skip "/dev/fuse cannot be opened by this user"
mkdir "$share"
"$SLEEPING_SHARE" "$share" >"$work/share.log" 2>&1 &
share_pid=$!
wait_for_fuse_mount "$share" "$work/share.log"

mkdir -p "$(dirname "$settings")"
printf '[General]\nGameFolder=%s\n' "$share/game" >"$settings"
start_display

milliseconds() {
    echo $(($(date +%s%N) / 1000000))
}

started="$(milliseconds)"
launch "$work" --find-game
wait_for_window '^Choose the SoF2 game folder' "the folder chooser"
took=$(($(milliseconds) - started))
echo "time to the folder chooser: $took ms"
# The search gives a place a quarter of a second; the rest is the start itself.
[ "$took" -lt 5000 ] || fail "the folder chooser took $took ms"

# Into the dead share: it is named as not answering, the chooser opens in it
# again and lists nothing while it sleeps, and still answers at once.
main_window=""
choose "$share"
wait_for_box Varnholt
keys Return
wait_for_chooser
sleep 1.5
started="$(milliseconds)"
keys Escape
wait_for_main_window
took=$(($(milliseconds) - started))
echo "time from Escape in the sleeping share to the window: $took ms"
[ "$took" -lt 3000 ] || fail "the chooser took $took ms to close"
started="$(milliseconds)"
quit_program
took=$(($(milliseconds) - started))
echo "time from Exit to the end of the program: $took ms"
[ "$took" -lt 3000 ] || fail "the program took $took ms to end"
grep -qxF "GameFolder=$share/game" "$settings" || fail "the remembered folder was forgotten"
echo PASS
