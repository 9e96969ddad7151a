#!/bin/sh
# Shares that have stopped answering (FUSE file systems whose every look-up
# below their top sleeps for an hour) among the places the search looks in: a
# Steam library that Steam's list names and, as root, a drive mounted in
# /media/$USER (a private /media, in a mount namespace of the test's own). The
# window opens on the copy of the game found elsewhere within the search's
# budget, and Exit ends the program at once: nothing of the search in the dead
# shares is left in the program's process.
if [ "$(id -u)" -eq 0 ] && [ -z "${DEAD_SHARE_NAMESPACE:-}" ] && unshare -m true 2>/dev/null; then
    DEAD_SHARE_NAMESPACE=1 exec unshare -m --propagation private sh "$0" "$@"
fi
. "$(dirname "$0")/session.sh"
HOME="$work/home"
export HOME
unset WINEPREFIX
share_pids=""
shares=""

skip() {
    echo "SKIP: $*"
    exit 77
}
# The shares go before the work folder is removed, which would sleep in them.
stop_shares() {
    for share in $shares; do
        umount -l "$share" 2>/dev/null || fusermount3 -u -z "$share" 2>/dev/null || true
    done
    for pid in $share_pids; do
        kill -9 "$pid" 2>/dev/null || true
    done
}
trap 'status=$?; stop_shares; (exit "$status"); finish' EXIT

[ -n "${SLEEPING_SHARE:-}" ] || skip "built without libfuse3"
[ -r /dev/fuse ] && [ -w /dev/fuse ] || skip "/dev/fuse cannot be opened by this user"

# Mounts a sleeping share at $1.
mount_share() {
    mkdir -p "$1"
    "$SLEEPING_SHARE" "$1" >"$work/share.log" 2>&1 &
    share_pids="$share_pids $!"
    shares="$shares $1"
    wait_for_fuse_mount "$1" "$work/share.log"
}

library="$work/share"
mount_share "$library"
if [ -n "${DEAD_SHARE_NAMESPACE:-}" ]; then
    mount -t tmpfs varnholt-test /media || fail "no private /media"
    mount_share "/media/$(id -un)/DEAD"
fi

steam="$HOME/.local/share/Steam"
mkdir -p "$steam/steamapps/common/SoF2"
: >"$steam/steamapps/common/SoF2/SoF2MP.exe"
printf '"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n\t"1"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n}\n' \
    "$steam" "$library/SteamLibrary" >"$steam/steamapps/libraryfolders.vdf"
start_display

milliseconds() {
    echo $(($(date +%s%N) / 1000000))
}

started="$(milliseconds)"
launch "$work" --find-game
wait_for_main_window
took=$(($(milliseconds) - started))
echo "time to the window: $took ms"
# The search gives a place a quarter of a second; the rest is the start itself.
[ "$took" -lt 5000 ] || fail "the window took $took ms"

keys alt+x
wait_for_box Exit
started="$(milliseconds)"
keys Return
for _ in $(seq 200); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.02
done
took=$(($(milliseconds) - started))
echo "time from Exit to the end of the program: $took ms"
kill -0 "$app_pid" 2>/dev/null && fail "the program is still running after $took ms"
# Within a second on a quiet machine; the margin is for a loaded one.
[ "$took" -lt 3000 ] || fail "the program took $took ms to end"
wait "$app_pid" || fail "the program ended with status $?"
app_pid=""
# What the search left stuck in the shares holds nothing of the player's, not
# the folder the program was started in either (its drive stays unmountable).
for folder in /proc/[0-9]*/cwd; do
    if [ "$(readlink "$folder" 2>/dev/null)" = "$work" ]; then
        fail "process ${folder#/proc/} is left working in the folder the program was started in"
    fi
done
echo PASS
