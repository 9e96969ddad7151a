#!/bin/sh
# Steam libraries on disks that answer slowly but answer (file systems of the
# test's own: each call answered after a seek's time, or the first after a
# spin-up), started as the desktop entry does. A spinning disk is walked to
# its end and its copy is used, the search shown meanwhile, however long the
# walk takes; a copy on a disk
# that spins up is found once it answers; a copy the player takes while the
# search goes on is the one used, and a copy found later is not forced on them.
. "$(dirname "$0")/session.sh"
disk_pid=""
disk=""

skip() {
    echo "SKIP: $*"
    exit 77
}
stop_disk() {
    [ -z "$disk" ] || umount -l "$disk" 2>/dev/null || fusermount3 -u -z "$disk" 2>/dev/null || true
    [ -z "$disk_pid" ] || kill -9 "$disk_pid" 2>/dev/null || true
    disk_pid=""
    disk=""
}
trap 'status=$?; stop_disk; (exit "$status"); finish' EXIT

[ -n "${SLOW_DISK:-}" ] || skip "built without libfuse3"
[ -r /dev/fuse ] && [ -w /dev/fuse ] || skip "/dev/fuse cannot be opened by this user"
start_display

# A fresh home whose Steam names the library on a slow disk mounted at $1,
# answering each call after $2 ms, the first after $3 ms more, with $4 other
# games, and the 20th after $5 ms more (0 by default).
home_with_slow_library() {
    HOME="$work/home-$(basename "$1")"
    export HOME
    mkdir -p "$HOME/.local/share/Steam/steamapps/common" "$1"
    printf '"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n}\n' "$1" \
        >"$HOME/.local/share/Steam/steamapps/libraryfolders.vdf"
    "$SLOW_DISK" "$1" "$2" "$3" "$4" "${5:-0}" >"$work/disk.log" 2>&1 &
    disk_pid=$!
    disk="$1"
    wait_for_fuse_mount "$1" "$work/disk.log"
}

no_chooser() {
    if xdotool search --onlyvisible --name '^Choose the SoF2 game folder' >/dev/null 2>&1; then
        fail "$1: the folder chooser was shown"
    fi
}

milliseconds() {
    echo $(($(date +%s%N) / 1000000))
}

# A spinning disk: several seconds for the whole library, never a stall.
home_with_slow_library "$work/spinning" 10 0 300
started="$(milliseconds)"
launch "$work" --find-game
wait_for_window '^Looking for SoF2' "the search going on"
wait_for_main_window
echo "spinning disk: the window after $(($(milliseconds) - started)) ms"
no_chooser "spinning disk"
quit_program
stop_disk

# A slower disk, 25 ms a call, that stops for half a second early in the walk
# (so that the search gives it up at first): its walk takes far longer than
# the ten seconds a disk is given to spin up, and as it keeps answering it is
# waited for to its end. The main window is waited for as long as the walk
# may take.
home_with_slow_library "$work/slower" 25 0 200 500
started="$(milliseconds)"
launch "$work" --find-game
wait_for_window '^Looking for SoF2' "the search going on"
for _ in $(seq 600); do
    xdotool search --onlyvisible --name '^Varnholt$' >/dev/null 2>&1 && break
    no_chooser "slower disk"
    sleep 0.2
done
wait_for_main_window
elapsed=$(($(milliseconds) - started))
echo "slower disk: the window after $elapsed ms"
[ "$elapsed" -gt 10000 ] || echo "note: the walk took less than the ten seconds it is meant to outlast"
no_chooser "slower disk"
quit_program
stop_disk

# A disk spinning up: nothing for four seconds, then every answer at once.
home_with_slow_library "$work/sleeping" 0 4000 20
started="$(milliseconds)"
launch "$work" --find-game
wait_for_window '^Looking for SoF2' "the search going on"
# Nothing to take yet: Enter takes nothing.
keys Return
wait_for_main_window
echo "disk spinning up: the window after $(($(milliseconds) - started)) ms"
no_chooser "disk spinning up"
# OK saves to the copy found (which this disk refuses); without one, OK would
# ask for the folder.
keys Return
wait_for_box Varnholt
no_chooser "OK in the window on the copy found"
keys Return
wait_until_box_closed
quit_program
stop_disk

# The player takes the copy found at once while the slow disk is still walked;
# the copy found there later changes nothing.
home_with_slow_library "$work/picked" 8 0 150
near="$HOME/.local/share/Steam/steamapps/common/SoF2"
mkdir -p "$near"
: >"$near/SoF2MP.exe"
launch "$work" --find-game
wait_for_window '^Looking for SoF2' "the search going on"
keys Return
wait_for_main_window
keys Return
press_ok_on_box Varnholt
same_bytes "$FIXTURES/default.menu" "$near/base/mp/ui/ingame_radio.menu"
sleep 5 # the slow disk's copy is found meanwhile
xdotool search --onlyvisible --name 'several folders|^Looking for SoF2' >/dev/null 2>&1 &&
    fail "a copy found later was offered after the player had chosen"
quit_program
stop_disk
echo PASS
