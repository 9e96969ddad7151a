#!/bin/sh
# A wine that cannot start fails a test with the reason, never passes it: a
# prefix that is not a folder, and a program started with no display to use.
. "$(dirname "$0")/wine-session.sh"

# Runs a command in a subshell, which exits at the first failure, and expects
# it to fail with output that names the reason.
expect_failure() {
    reason="$1"
    shift
    if output="$("$@" 2>&1)"; then
        fail "passed although wine could not start: $output"
    fi
    case "$output" in
    *"$reason"*) echo "failed as expected: $output" ;;
    *) fail "the failure does not say \"$reason\": $output" ;;
    esac
}

broken_prefix() {
    WINEPREFIX="$work/not-a-folder"
    : >"$WINEPREFIX"
    start_wine
}
expect_failure "Not a directory" broken_prefix

no_display() {
    unset DISPLAY
    start_wine
    start_program
}
: >"$game/SoF2MP.exe"
expect_failure "no driver could be loaded" no_display
echo PASS
