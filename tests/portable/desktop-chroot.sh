# Sourced: use_desktop_chroot makes, or reuses, a minimal Debian 12 with only
# what a desktop brings (X's client libraries, Wayland's, fontconfig, freetype,
# GL and the Liberation fonts; no Qt) and sets desktop_root to it;
# use_old_chroot does the same for a bare Debian 11, whose C library (2.31) is
# older than the portable folder's libraries need, and sets old_root. Each is
# kept outside the build trees, in VARNHOLT_CACHE_DIR (else
# ${XDG_CACHE_HOME:-$HOME/.cache}/varnholt), keyed by the Debian release and the
# package list; a finished one is marked by a stamp written last, so an interrupted or
# failed one is never used and is made again. A lock on a file descriptor of
# its own (4, 5) is held shared until the caller ends, so that no other run
# replaces the system while this one uses it. Needs root (debootstrap, chroot).
desktop_packages="libx11-6 libx11-xcb1 libxcursor1 libxcb1 libxcb-glx0 libxcb-present0 libxcb-randr0
    libxcb-render0 libxcb-shape0 libxcb-shm0 libxcb-sync1 libxcb-xfixes0 libxcb-xinerama0
    libxcb-xinput0 libxcb-xkb1 libxkbcommon0 libxkbcommon-x11-0 libwayland-client0
    libwayland-cursor0 libwayland-egl1 libfontconfig1 libfreetype6 libegl1 libgl1 libopengl0
    fonts-liberation"

# The first mirror of the machine's own Debian sources.
debian_mirror() {
    sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null |
        head -n 1
}

# Makes or reuses the system NAME-KEY of Debian RELEASE with PACKAGES (words,
# maybe none), locked on file descriptor FD, and sets chroot_root to it.
# Usage: use_chroot NAME RELEASE FD [PACKAGES]
use_chroot() {
    name="$1"
    release="$2"
    fd="$3"
    packages="${4:-}"
    cache="${VARNHOLT_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/varnholt}"
    # shellcheck disable=SC2086 # the list is meant to split into words
    key="$(printf '%s\n' "$release" minbase $packages | sha256sum | cut -c1-12)"
    chroot_root="$cache/$name-$key"
    stamp="$chroot_root/varnholt-desktop.stamp"
    mkdir -p "$cache"
    eval "exec $fd>\"\$cache/\$name.lock\""
    flock "$fd"
    if [ ! -f "$stamp" ]; then
        mirror="$(debian_mirror)"
        if [ -z "$mirror" ]; then
            echo "No Debian mirror in /etc/apt/sources.list.d/debian.sources to make the test system from" >&2
            return 1
        fi
        echo "Making a minimal Debian $release system in $chroot_root from $mirror" >&2
        rm -rf "$chroot_root.work"
        # shellcheck disable=SC2086 # the list is meant to split into words
        debootstrap --variant=minbase ${packages:+--include="$(printf '%s\n' $packages | paste -sd, -)"} \
            "$release" "$chroot_root.work" "$mirror" >"$cache/$name.log" 2>&1 || {
            echo "debootstrap failed; its log: $cache/$name.log" >&2
            tail -n 20 "$cache/$name.log" >&2
            return 1
        }
        # Downloaded packages are of no use once installed.
        rm -rf "$chroot_root.work/var/cache/apt/archives"/*.deb
        rm -rf "$chroot_root"
        mv "$chroot_root.work" "$chroot_root"
        date -u >"$stamp"
        # Systems made for another package list or recipe are stale now.
        for stale in "$cache/$name"-*; do
            [ "$stale" = "$chroot_root" ] || rm -rf "$stale"
        done
    fi
    flock -s "$fd"
}

use_desktop_chroot() {
    use_chroot debian-12-desktop bookworm 4 "$desktop_packages" || return 1
    desktop_root="$chroot_root"
}

use_old_chroot() {
    use_chroot debian-11-minimal bullseye 5 || return 1
    old_root="$chroot_root"
}
