#!/bin/sh
# The system calls of one save by rename, one save in place (the menu with a
# second hard link) and the start's read of a saved menu, against the floor of
# the same work done bare (bench/CoreBenchmarks.cpp: BareSaveByRename,
# BareSaveInPlace, BareRead), and the flushes of each. Each count is the
# difference between a run that does the work once more and one that does it
# once less, so the program's own start is left out; the memory the allocator
# asks for (brk, mmap, munmap, mprotect) is not file work and is left out too.
# The first save of a run does what a run does once (the state folder's path,
# the clean-up of what killed saves left); a later save of the same run does
# not.
# Usage: bench/save-calls.sh CORE_BENCHMARKS_BINARY
set -eu
benchmarks="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
game="$work/game"
mkdir -p "$game/base/mp/ui" "$work/state"
chmod 700 "$work/state"
: >"$game/SoF2MP.exe"
export XDG_STATE_HOME="$work/state"
"$benchmarks" --save "$game" 1

# $1: what to count ("calls" or "flushes"); $2: the mode; $3: how many times.
count() {
    strace -f -c -o "$work/calls" "$benchmarks" "$2" "$game" "$3" >/dev/null
    awk -v what="$1" '
        $NF == "total" || $NF == "syscall" || /^-/ { next }
        $NF ~ /^(brk|mmap|munmap|mprotect)$/ { next }
        what == "flushes" && $NF !~ /^(fsync|fdatasync)$/ { next }
        { calls += $4 }
        END { print calls + 0 }' "$work/calls"
}
# $1: what; $2: the mode; $3, $4: the runs, doing the work that many times.
difference() {
    echo $(($(count "$1" "$2" "$4") - $(count "$1" "$2" "$3")))
}
report() {
    # $1: what is counted; $2: the mode; $3: its floor's mode.
    printf '%-34s %5s calls, %s flushes; a later one %s calls (floor %s calls, %s flushes)\n' \
        "$1" "$(difference calls "$2" 0 1)" "$(difference flushes "$2" 0 1)" \
        "$(difference calls "$2" 1 2)" "$(difference calls "$3" 0 1)" \
        "$(difference flushes "$3" 0 1)"
}
report "save by rename, first of a run:" --save --bare-save
report "the start's read, first of a run:" --start --bare-read
ln "$game/base/mp/ui/ingame_radio.menu" "$game/base/mp/ui/second-name"
report "save in place, first of a run:" --save --bare-in-place
