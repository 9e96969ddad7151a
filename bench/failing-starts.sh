#!/bin/sh
# The times of the start-ups of tests/e2e/display-start-ups.sh, to the line
# on a display that cannot take the window and to the window on unusual ones
# that can: the table is run RUNS times (default 5) and each case's median is
# printed. As root it includes the display behind a route that drops every
# packet and the Wayland session without Qt's plugin.
# Usage: bench/failing-starts.sh PROGRAM [RUNS]
set -eu
PROGRAM="$(realpath "$1")"
FIXTURES="$(realpath "$(dirname "$0")/../tests/data")"
export PROGRAM FIXTURES
runs="${2:-5}"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
for _ in $(seq "$runs"); do
    sh "$(dirname "$0")/../tests/e2e/display-start-ups.sh" >>"$log" 2>&1 || {
        cat "$log" >&2
        exit 1
    }
done
echo "Start-ups, median of $runs runs:"
sed -n 's/^\([^:]*\): \(status 1\|the window\) after \([0-9]*\) ms.*/\1|\2|\3/p' "$log" |
    sort -t'|' -k1,1 -k3,3n |
    awk -F'|' -v runs="$runs" '
        { times[$1] = times[$1] " " $3; kind[$1] = $2; count[$1]++ }
        END {
            for (name in times) {
                split(substr(times[name], 2), sorted, " ")
                what = kind[name] == "the window" ? "to the window" : "to the line"
                printf "  %-36s %-14s %6d ms\n", name, what, sorted[int((count[name] + 1) / 2)]
            }
        }' | sort
