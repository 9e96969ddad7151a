# Sourced: use_desktop_chroot makes, or reuses, a minimal Debian 12 with only
# what a desktop brings (X's client libraries, Wayland's, fontconfig, freetype,
# GL and the Liberation fonts; no Qt) and sets desktop_root to it. It is kept
# outside the build trees, in VARNHOLT_CACHE_DIR (else
# ${XDG_CACHE_HOME:-$HOME/.cache}/varnholt), keyed by the Debian release and the
# package list; a finished one is marked by a stamp written last, so an interrupted or
# failed one is never used and is made again. The lock on file descriptor 4 is
# held shared until the caller ends, so that no other run replaces the system
# while this one uses it. Needs root (debootstrap, chroot).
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

use_desktop_chroot() {
    cache="${VARNHOLT_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/varnholt}"
    # shellcheck disable=SC2086 # the list is meant to split into words
    key="$(printf '%s\n' bookworm minbase $desktop_packages | sha256sum | cut -c1-12)"
    desktop_root="$cache/debian-12-desktop-$key"
    stamp="$desktop_root/varnholt-desktop.stamp"
    mkdir -p "$cache"
    exec 4>"$cache/debian-12-desktop.lock"
    flock 4
    if [ ! -f "$stamp" ]; then
        mirror="$(debian_mirror)"
        if [ -z "$mirror" ]; then
            echo "No Debian mirror in /etc/apt/sources.list.d/debian.sources to make the test system from" >&2
            return 1
        fi
        echo "Making a minimal Debian 12 desktop system in $desktop_root from $mirror" >&2
        rm -rf "$desktop_root.work"
        # shellcheck disable=SC2086 # the list is meant to split into words
        debootstrap --variant=minbase \
            --include="$(printf '%s\n' $desktop_packages | paste -sd, -)" \
            bookworm "$desktop_root.work" "$mirror" >"$cache/debian-12-desktop.log" 2>&1 || {
            echo "debootstrap failed; its log: $cache/debian-12-desktop.log" >&2
            tail -n 20 "$cache/debian-12-desktop.log" >&2
            return 1
        }
        # Downloaded packages are of no use once installed.
        rm -rf "$desktop_root.work/var/cache/apt/archives"/*.deb
        rm -rf "$desktop_root"
        mv "$desktop_root.work" "$desktop_root"
        date -u >"$stamp"
        # Systems made for another package list or recipe are stale now.
        for stale in "$cache"/debian-12-desktop-*; do
            [ "$stale" = "$desktop_root" ] || rm -rf "$stale"
        done
    fi
    flock -s 4
}
