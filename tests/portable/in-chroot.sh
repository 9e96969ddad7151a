#!/bin/sh
# Runs a command inside the system at ROOT, in the current folder, with the
# host's /tmp (the test's files and the X server's socket) and TMPDIR at the
# same paths and /proc mounted, in a mount namespace of its own: the mounts end
# with the command, however it ends, and the host never sees them. The command
# keeps this process, so that the caller can signal it.
# Usage: in-chroot.sh ROOT COMMAND [ARGUMENT...]
set -eu
root="$1"
shift
exec unshare --mount --propagation private sh -c '
    set -eu
    root="$1"
    shift
    mount --rbind /tmp "$root/tmp"
    if [ -n "${TMPDIR:-}" ] && [ "${TMPDIR#/tmp}" = "$TMPDIR" ]; then
        mkdir -p "$root$TMPDIR"
        mount --rbind "$TMPDIR" "$root$TMPDIR"
    fi
    mount -t proc proc "$root/proc"
    exec chroot "$root" /bin/sh -c "cd \"\$0\" && exec \"\$@\"" "$PWD" "$@"
' in-chroot "$root" "$@"
