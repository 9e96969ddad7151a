#!/bin/sh
# Start-up of the program against the bare dialog on a private Xvfb display.
# The display server runs on one CPU and both programs on another, so the
# server's work does not interleave with the program's on the same core.
# VARNHOLT_BENCH_CPU picks the programs' CPU; `all` lets them run on every CPU
# but the server's, as on a player's machine. VARNHOLT_BENCH_COLD=1 drops the
# system's caches before each start (as root).
# Usage: bench/startup.sh BENCHMARK PROGRAM BARE_DIALOG [RUNS [ARGUMENT...]]: the
# arguments go to the program alone.
set -eu
benchmark="$(realpath "$1")"
program="$(realpath "$2")"
bare="$(realpath "$3")"
runs="${4:-40}"
if [ $# -ge 4 ]; then shift 4; else shift $#; fi
last_cpu="$(($(nproc) - 1))"
program_cpu="${VARNHOLT_BENCH_CPU:-$last_cpu}"
if [ "$program_cpu" = all ]; then
    server_cpu="$last_cpu"
else
    server_cpu="$((program_cpu == 0 ? 1 : program_cpu - 1))"
fi
work="$(mktemp -d)"
xvfb_pid=""
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT

taskset -pc "$server_cpu" $$ >/dev/null
. "$(dirname "$0")/../scripts/private-display.sh"
start_private_display "$work"
cold=""
[ "${VARNHOLT_BENCH_COLD:-0}" = 1 ] && cold=cold
# shellcheck disable=SC2086 # `cold` is a word or nothing
"$benchmark" "$runs" "$program_cpu" $cold "$program" "$bare" "$@"
