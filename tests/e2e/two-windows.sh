#!/bin/sh
# Two windows on one game folder: the first saves key 1; the second, opened
# before that save, does not write its own lists over it. It asks; Escape
# leaves the menu alone, Load shows the menu now on disk, and its next save
# keeps key 1 and adds key 2.
. "$(dirname "$0")/session.sh"
: >"$game/SoF2MP.exe"
mkdir -p "$(dirname "$menu")"
cp "$FIXTURES/default.menu" "$menu"
start_display

launch "$game"
wait_for_main_window
first_window="$main_window"
first_pid="$app_pid"
(cd "$game" && exec $PROGRAM) >"$work/program-second.log" 2>&1 &
second_pid=$!
other_pids="$second_pid"
second_window=""
for _ in $(seq 1000); do
    for window in $(xdotool search --onlyvisible --name '^Varnholt$' 2>/dev/null); do
        [ "$window" != "$first_window" ] && second_window="$window"
    done
    [ -n "$second_window" ] && break
    sleep 0.02
done
[ -n "$second_window" ] || fail "the second window did not appear"

# Picks catalogue position $2 for key $1 (1..9), from OK, and comes back to OK.
choose_for_key() {
    tabs=$((12 - $1 + 1))
    while [ "$tabs" -gt 0 ]; do
        keys Tab
        tabs=$((tabs - 1))
    done
    keys Home
    downs=$(($2 - 1))
    while [ "$downs" -gt 0 ]; do
        keys Down
        downs=$((downs - 1))
    done
    # On to Exit, then round to OK.
    tabs=$(($1 + 1))
    while [ "$tabs" -gt 0 ]; do
        keys Tab
        tabs=$((tabs - 1))
    done
}

# The first command line's id, the second's...
command_ids() {
    grep -a 'vsay_team' "$menu" | head -n 2 | sed 's/.*vsay_team \([a-z_0-9]*\)".*/\1/' | tr '\n' ' '
}

# The boxes are captioned as the windows are: a box is any other window.
wait_for_varnholt_box() {
    box=""
    for _ in $(seq 200); do
        for window in $(xdotool search --onlyvisible --name '^Varnholt$' 2>/dev/null); do
            if [ "$window" != "$first_window" ] && [ "$window" != "$second_window" ]; then
                box="$window"
            fi
        done
        [ -n "$box" ] && break
        sleep 0.05
    done
    [ -n "$box" ] || fail "$1"
    xdotool windowfocus --sync "$box"
}

# OK, and the box it opens.
ok_and_box() {
    keys Return
    wait_for_varnholt_box "$1"
}

main_window="$first_window"
xdotool windowfocus --sync "$first_window"
choose_for_key 1 12
ok_and_box "the first window's OK said nothing"
keys Return
wait_until_box_closed
[ "$(command_ids)" = "grenade  " ] || fail "the first window saved $(command_ids)"
cp "$menu" "$work/first-save.menu"

main_window="$second_window"
xdotool windowfocus --sync "$second_window"
choose_for_key 2 4
ok_and_box "the second window's OK asked nothing"
keys Escape
wait_until_box_closed
same_bytes "$work/first-save.menu" "$menu"
ok_and_box "the second window's OK asked nothing"
keys alt+l
sleep 0.3 # an access key clicks its button a moment later
wait_until_box_closed
same_bytes "$work/first-save.menu" "$menu"
choose_for_key 2 4
ok_and_box "the second window's OK said nothing"
keys Return
wait_until_box_closed
[ "$(command_ids)" = "grenade careful " ] || fail "the second window saved $(command_ids)"
[ ! -e "$menu.bak" ] || fail "a copy was kept of a menu this program wrote"

for window in "$second_window" "$first_window"; do
    main_window="$window"
    xdotool windowfocus --sync "$window"
    keys alt+x
    wait_for_box Exit
    keys Return
done
app_pid="$second_pid"
other_pids=""
wait_for_exit
app_pid="$first_pid"
wait_for_exit
echo PASS
