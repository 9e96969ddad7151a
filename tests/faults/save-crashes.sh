#!/bin/sh
# The real save, killed or raced in processes of its own.
#   save-crashes.sh kill SAVE_TOOL   killed on entering each write, truncate,
#       flush, rename, link and unlink of the save, on the normal path, in
#       place (the menu's folder takes no new file), over a menu this program
#       did not write (the .bak copy) and with a menu that has a second hard
#       link (saved in place, so that both names see it), hand-made or not.
#       Afterwards the menu
#       is exactly the old or the new bytes (in place: once the next start or
#       save has read the journal), a .bak is a complete copy of the old menu
#       or absent, and the next save goes through and leaves nothing else
#       behind. A journal is found through any path of the game folder.
#   save-crashes.sh race SAVE_TOOL   two processes save one menu at once, on the
#       normal path, in place and over a foreign menu: every save succeeds, the
#       menu ends up as one of the two and a foreign one is kept once.
# As root it runs itself as "nobody": root ignores the folder's permissions.
set -eu

mode="$1"
tool="$2"

if [ "$(id -u)" -eq 0 ]; then
    copy="$(mktemp -d)"
    trap 'rm -rf "$copy"' EXIT
    cp "$0" "$tool" "$copy/"
    chmod -R a+rX "$copy"
    status=0
    setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- \
        sh "$copy/$(basename "$0")" "$mode" "$copy/$(basename "$tool")" || status=$?
    exit "$status"
fi

work="$(mktemp -d)"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
game="$work/game"
ui="$game/base/mp/ui"
menu="$ui/ingame_radio.menu"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Menus of this program: the old one is longer than the new one, so that new
# bytes over old ones without the truncate show.
"$tool" print 1 >"$work/old"
"$tool" print 2 >"$work/new"
[ "$(wc -c <"$work/old")" -gt "$(wc -c <"$work/new")" ] || {
    echo "the old menu must be the longer" >&2
    exit 1
}
# Hand-made: the same lines with Unix line ends.
tr -d '\r' <"$work/old" >"$work/foreign"

# A fresh game folder holding the menu `$2` (a file in $work); "in-place"
# folders take no new file.
prepare() {
    chmod -R u+w "$game" "$XDG_STATE_HOME" 2>/dev/null || true
    rm -rf "$game" "$XDG_STATE_HOME"
    mkdir -p "$ui"
    : >"$game/SoF2MP.exe"
    cp "$work/$2" "$menu"
    case "$1" in
    in-place) chmod 555 "$ui" ;;
    *hard-link) ln "$menu" "$game/second.menu" ;;
    esac
}

# The cases over a menu this program did not write, and those saved in place.
is_foreign() {
    case "$1" in foreign*) return 0 ;; esac
    return 1
}
in_place() {
    case "$1" in in-place | *hard-link) return 0 ;; esac
    return 1
}

# The names in the menu's folder, on one line.
listing() {
    (cd "$ui" && ls -A | tr '\n' ' ')
}

expected_listing() {
    if is_foreign "$1"; then
        echo "ingame_radio.menu ingame_radio.menu.bak "
    else
        echo "ingame_radio.menu "
    fi
}

# The files in the player's state folder, where a save in place keeps its
# journal; not the empty lock file of a save killed in its turn, which the next
# save removes.
journals() {
    if [ -d "$XDG_STATE_HOME" ]; then
        find "$XDG_STATE_HOME" -type f ! \( -name '*.lock' -empty \)
    fi
}

# What a kill may leave, and that the next save sets it right, after a start
# when the fourth argument is "start".
check_left() {
    case_="$1"
    old="$2"
    where="$3"
    # Overwritten in place, the menu may be torn until the next start puts it
    # right from the journal; without a journal nothing could.
    if ! cmp -s "$menu" "$work/$old" && ! cmp -s "$menu" "$work/new" &&
        { ! in_place "$case_" || [ -z "$(journals)" ]; }; then
        fail "$case_, $where: the menu is neither the old nor the new one ($(wc -c <"$menu") bytes)"
    fi
    if [ -e "$menu.bak" ] && ! cmp -s "$menu.bak" "$work/$old"; then
        fail "$case_, $where: a partial .bak was left ($(wc -c <"$menu.bak") bytes)"
    fi
    if is_foreign "$case_" && cmp -s "$menu" "$work/new" && ! cmp -s "$menu.bak" "$work/$old"; then
        fail "$case_, $where: the new menu is in place but the old one was not kept"
    fi
    if [ "$4" = start ]; then
        torn=no
        if ! cmp -s "$menu" "$work/$old" && ! cmp -s "$menu" "$work/new"; then
            torn=yes
        fi
        "$tool" start "$game" 2>"$work/said" || fail "$case_, $where: the start failed: $(cat "$work/said")"
        if ! cmp -s "$menu" "$work/$old" && ! cmp -s "$menu" "$work/new"; then
            fail "$case_, $where: after the start the menu is neither the old nor the new one"
        fi
        # The player hears of a menu put back, and of nothing else.
        if [ "$torn" = yes ] && ! grep -q "cut short" "$work/said"; then
            fail "$case_, $where: the start put the old menu back without a word"
        fi
        if [ "$torn" = no ] && [ -s "$work/said" ]; then
            fail "$case_, $where: the start said: $(cat "$work/said")"
        fi
    fi
    if ! "$tool" save "$game" 2 2>"$work/said"; then
        fail "$case_, $where: the next save failed: $(cat "$work/said")"
    elif ! cmp -s "$menu" "$work/new"; then
        fail "$case_, $where: the next save did not leave the new menu"
    fi
    if is_foreign "$case_" && ! cmp -s "$menu.bak" "$work/$old"; then
        fail "$case_, $where: after the next save the old menu is not kept as .bak"
    fi
    if [ -e "$game/second.menu" ] && ! cmp -s "$game/second.menu" "$work/new"; then
        fail "$case_, $where: after the next save the second name does not see the new menu"
    fi
    if [ "$(listing)" != "$(expected_listing "$case_")" ]; then
        fail "$case_, $where: left in the menu's folder: $(listing)"
    fi
    if [ -n "$(journals)" ]; then
        fail "$case_, $where: left in the state folder: $(journals)"
    fi
}

# strace with the save under it. LeakSanitizer cannot work under ptrace: in a
# build with it, the runs that are not traced check for leaks.
traced() {
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq "$@"
}

# The system calls a save is killed or held up at. strace counts each call on
# its own, so "the n-th" is the n-th of one call.
save_calls="write pwrite64 writev pwritev pwritev2 copy_file_range sendfile ftruncate
    fsync fdatasync rename renameat renameat2 link linkat unlink unlinkat"

kill_points() {
    for case_ in normal in-place foreign hard-link foreign-hard-link; do
        old=old
        is_foreign "$case_" && old=foreign
        for call in $save_calls; do
            # The n-th call is killed until a save gets through without one.
            # A journal left in place is put right by the next start and by
            # the next save alone.
            nexts=start
            in_place "$case_" && nexts="start save"
            n=1
            while :; do
                for next in $nexts; do
                    prepare "$case_" "$old"
                    status=0
                    traced -o /dev/null -e trace="$call" \
                        -e inject="$call:signal=KILL:when=$n" \
                        "$tool" save "$game" 2 2>"$work/said" || status=$?
                    [ "$status" -eq 137 ] || break
                    check_left "$case_" "$old" "killed at $call $n, then $next" "$next"
                done
                if [ "$status" -eq 0 ]; then
                    break
                fi
                if [ "$status" -ne 137 ]; then
                    fail "$case_, $call $n: the save failed: $(cat "$work/said")"
                    break
                fi
                n=$((n + 1))
                if [ "$n" -gt 40 ]; then
                    fail "$case_: more than 40 $call calls in one save"
                    break
                fi
            done
            [ "$n" -eq 1 ] || echo "$case_: killed at each of $((n - 1)) $call calls"
        done
    done
}

# Is the menu one of the two that the racing saves write, and the old one kept
# once when it was foreign?
check_race() {
    if ! cmp -s "$menu" "$work/third" && ! cmp -s "$menu" "$work/fourth"; then
        fail "$2: the menu is damaged ($(wc -c <"$menu") bytes)"
    fi
    if is_foreign "$1" && ! cmp -s "$menu.bak" "$work/foreign"; then
        fail "$2: the old menu was not kept as .bak"
    fi
    if [ "$(listing)" != "$(expected_listing "$1")" ]; then
        fail "$2: left in the menu's folder: $(listing)"
    fi
}

# The same game folder has more than one path: through a link to it, and its
# real path, which is what a start inside it sees. A save in place killed
# through one is put right by a start through the other.
journal_under_another_path() {
    prepare in-place old
    ln -s game "$work/linked-game"
    traced -o /dev/null -e trace=ftruncate -e inject=ftruncate:signal=KILL:when=1 \
        "$tool" save "$work/linked-game" 2 2>/dev/null || true
    if cmp -s "$menu" "$work/old" || cmp -s "$menu" "$work/new"; then
        fail "through a linked game folder: the kill before the truncate left no torn menu"
    fi
    (cd "$game" && "$tool" start .) 2>"$work/said"
    if ! cmp -s "$menu" "$work/old"; then
        fail "through a linked game folder: a start in the real folder did not put the old menu back"
    elif ! grep -q "cut short" "$work/said"; then
        fail "through a linked game folder: the old menu was put back without a word"
    fi
    rm "$work/linked-game"
}

races() {
    "$tool" print 3 >"$work/third"
    "$tool" print 4 >"$work/fourth"
    for case_ in normal in-place foreign; do
        old=old
        [ "$case_" = foreign ] && old=foreign
        # One save held up for 0.3 s on entering its n-th call of a kind while
        # the other saves from start to end: each window where the two could
        # meet is opened wide once.
        for call in $save_calls; do
            prepare "$case_" "$old"
            traced -o "$work/calls" -e trace="$call" "$tool" save "$game" 3
            count=$(wc -l <"$work/calls")
            n=1
            while [ "$n" -le "$count" ]; do
                where="$case_, second save while the first waits at $call $n"
                prepare "$case_" "$old"
                traced -o /dev/null -e trace="$call" \
                    -e inject="$call:delay_enter=300000:when=$n" \
                    "$tool" save "$game" 3 2>"$work/said3" &
                first=$!
                sleep 0.1
                started=$(date +%s%N)
                if ! "$tool" save "$game" 4 2>"$work/said4"; then
                    waited=$((($(date +%s%N) - started) / 1000000))
                    # A save gives up on a lock held for more than 2 s and says
                    # the menu is in use: on a busy machine the held-up first
                    # save can keep it that long. Sooner, or for any other
                    # reason, the second save must not fail.
                    if [ "$waited" -lt 1900 ] || ! grep -q "in use" "$work/said4"; then
                        fail "$where: after $waited ms: $(cat "$work/said4")"
                    fi
                fi
                wait "$first" || fail "$where: the first save: $(cat "$work/said3")"
                check_race "$case_" "$where"
                n=$((n + 1))
            done
        done
        # And left to run freely; only the first save sees a foreign menu.
        [ "$case_" != foreign ] || continue
        before=$failures
        rounds=20
        saves=25
        prepare "$case_" old
        round=1
        while [ "$round" -le "$rounds" ]; do
            "$tool" save "$game" 3 "$saves" 2>"$work/said3" &
            first=$!
            status=0
            "$tool" save "$game" 4 "$saves" 2>"$work/said4" || status=$?
            wait "$first" || fail "$case_, round $round: $(sort -u "$work/said3")"
            [ "$status" -eq 0 ] || fail "$case_, round $round: $(sort -u "$work/said4")"
            check_race "$case_" "$case_, round $round"
            # One damaged round tells all; the rest would only repeat it.
            [ "$failures" -eq "$before" ] || break
            round=$((round + 1))
        done
        echo "$case_: $((round - 1)) rounds of two processes saving $saves times each"
    done
}

case "$mode" in
kill)
    kill_points
    journal_under_another_path
    ;;
race) races ;;
*)
    echo "usage: $0 kill|race SAVE_TOOL" >&2
    exit 2
    ;;
esac
[ "$failures" -eq 0 ]
