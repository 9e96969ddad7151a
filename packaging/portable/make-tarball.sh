#!/bin/sh
# Packs the portable Linux folder from the installed program: the program (as
# varnholt.bin, started by the launcher varnholt) with
# every library it and its Qt plugins need that a desktop does not have
# (desktop-libraries.txt), taken from this machine's Debian packages and found
# through relative run paths, qt.conf pointing Qt at the plugins beside it, a
# desktop entry and icon and the add-to-menu script, Liberation Sans, a README, the licence, the
# third-party notices and the list of the folder's files.
# The same inputs give the same bytes: every entry has the time
# SOURCE_DATE_EPOCH (else the last commit's), fixed permissions and owners and
# a fixed order.
# Also packs SOURCES, the source of the LGPL libraries it brings
# (make-sources.sh), which the notices name.
# Usage: make-tarball.sh STAGE VERSION TARBALL SOURCES
#   STAGE: the program installed there with cmake --install --strip
set -eu
# Lists sorted the same whatever the builder's locale.
LC_ALL=C
export LC_ALL
stage="$1"
version="$2"
tarball="$3"
sources="$4"
here="$(cd "$(dirname "$0")" && pwd)"
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || echo 315532800)}"
qt_plugins="$(dirname "$(readlink -f /usr/lib/x86_64-linux-gnu/libQt6Core.so.6)")/qt6/plugins"
# The platforms the window runs on (X, and Wayland with the compositor's
# decorations and shell; offscreen, without a display), GL on both, and the
# input methods.
plugins="platforms/libqxcb.so platforms/libqwayland-generic.so platforms/libqwayland-egl.so
    platforms/libqoffscreen.so
    xcbglintegrations/libqxcb-egl-integration.so xcbglintegrations/libqxcb-glx-integration.so
    wayland-shell-integration/libxdg-shell.so wayland-shell-integration/libwl-shell-plugin.so
    wayland-decoration-client/libbradient.so
    wayland-graphics-integration-client/libqt-plugin-wayland-egl.so
    platforminputcontexts/libcomposeplatforminputcontextplugin.so
    platforminputcontexts/libibusplatforminputcontextplugin.so"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
folder="varnholt-$version-linux-x86_64"
top="$work/$folder"
mkdir -p "$top/lib"
cp "$stage/bin/varnholt" "$top/varnholt.bin"
for plugin in $plugins; do
    mkdir -p "$top/plugins/$(dirname "$plugin")"
    cp "$qt_plugins/$plugin" "$top/plugins/$plugin"
    echo "plugins/$plugin $qt_plugins/$plugin" >>"$work/bundled"
done

grep -v '^#' "$here/desktop-libraries.txt" >"$work/desktop-libraries"
needed() {
    readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'
}
# Every library the program and the plugins need, and what those need in
# turn, down to the desktop's own; names relative to the folder, which may
# have spaces in its path.
cd "$top"
# shellcheck disable=SC2086 # the list is meant to split into words
objects="varnholt.bin $(printf '%s\n' $plugins | sed 's|^|plugins/|')"
while [ -n "$objects" ]; do
    found=""
    for object in $objects; do
        for soname in $(needed "$object"); do
            if printf '%s\n' "$soname" | grep -Eqx -f "$work/desktop-libraries" ||
                [ -e "lib/$soname" ]; then
                continue
            fi
            library="$(ldd "$object" | awk -v soname="$soname" '$1 == soname { print $3 }')"
            [ -f "$library" ] || { echo "$object needs $soname, which is not here" >&2; exit 1; }
            cp -L "$library" "lib/$soname"
            echo "lib/$soname $(readlink -f "$library")" >>"$work/bundled"
            found="$found lib/$soname"
        done
    done
    objects="$found"
done
# Each finds what it needs beside it first; the desktop's libraries, where the
# system keeps them. $ORIGIN is the loader's, not the shell's.
# shellcheck disable=SC2016
patchelf --set-rpath '$ORIGIN/lib' varnholt.bin
for library in lib/*; do
    # shellcheck disable=SC2016
    patchelf --set-rpath '$ORIGIN' "$library"
done
for plugin in $plugins; do
    # shellcheck disable=SC2016
    patchelf --set-rpath '$ORIGIN/../../lib' "plugins/$plugin"
done

# Liberation Sans, which the window is laid out for, for desktops without it:
# Debian's fonts-liberation2 (its licence is the OFL; fonts-liberation's older
# faces are under the GPL), taken from the package file, which this machine
# need not have installed.
(cd "$work" && apt-get download fonts-liberation2 >"$work/fonts.log" 2>&1) ||
    { cat "$work/fonts.log" >&2; exit 1; }
fonts_deb="$(ls "$work"/fonts-liberation2_*.deb)"
mkdir fonts
for face in Regular Bold; do
    dpkg-deb --fsys-tarfile "$fonts_deb" |
        tar -xOf - "./usr/share/fonts/truetype/liberation2/LiberationSans-$face.ttf" \
            >"fonts/LiberationSans-$face.ttf"
done

# The program is started through a launcher that first checks the system's C
# library against the newest version any file of the folder needs. Stripped:
# its symbols would name the source's path, which differs between builders.
needed="$(find . -type f \( -name '*.so*' -o -name varnholt.bin \) -exec objdump -T {} + |
    grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/^GLIBC_//' | sort -uV | tail -n 1)"
cc -std=c11 -O2 -Wall -Wextra -Werror -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fPIE -pie \
    -Wl,-z,relro,-z,now -nostartfiles -s \
    -DVARNHOLT_GLIBC_MAJOR="${needed%%.*}" -DVARNHOLT_GLIBC_MINOR="$(echo "$needed" | cut -d. -f2)" \
    -o varnholt "$here/launcher-start.S" "$here/launcher.c"

cp "$here/qt.conf" qt.conf
cp "$here/varnholt.desktop" varnholt.desktop
cp "$here/add-to-menu.sh" add-to-menu
cp "$stage/share/icons/hicolor/256x256/apps/varnholt.png" varnholt.png
cp "$here/../../LICENSE" LICENSE.txt
sed "s/@VERSION@/$version/g; s/@FOLDER@/$folder/g" "$here/README.txt" >README.txt
sh "$here/make-sources.sh" "$work/bundled" "$sources" "$epoch" "$work/offered"
SOURCE_DATE_EPOCH="$epoch" sh "$here/third-party-notices.sh" "$work/bundled" "$fonts_deb" "$(basename "$sources")" "$work/offered" \
    >THIRD-PARTY-NOTICES.txt

# The folder's own list of its files, by which the program knows the folder
# for its own when it is unpacked inside the game folder.
{
    find . ! -type d | sed 's|^\./||'
    echo Varnholt-FILES.txt
} | sort -u >Varnholt-FILES.txt

find . -type d -exec chmod 755 {} +
find . -type f -exec chmod 644 {} +
chmod 755 varnholt varnholt.bin add-to-menu
cd "$work"
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -cf - "$folder" |
    gzip -9n >"$tarball"
