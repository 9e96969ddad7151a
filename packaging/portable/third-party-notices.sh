#!/bin/sh
# Prints THIRD-PARTY-NOTICES.txt for the portable folder: which Debian package
# each library and plugin in it comes from, how to use the program with another
# Qt, then Debian's copyright file of each package and the full text of every
# common licence those name.
# Usage: third-party-notices.sh BUNDLED FONTS_DEB SOURCES
#   BUNDLED: lines "NAME-IN-FOLDER ORIGINAL-PATH"
#   FONTS_DEB: the package file of fonts-liberation2, whose fonts the folder brings
#   SOURCES: the name of the archive of the LGPL libraries' source (make-sources.sh)
#   OFFERED: lines "SOURCE VERSION" of those whose source it could not hold
set -eu
bundled="$1"
fonts_deb="$2"
sources="$3"
offered="$4"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The package that put each file on this machine, asked for all at once: dpkg
# knows a file by the path it installed, with or without the /usr that merged
# folders add.
# shellcheck disable=SC2046 # one path a word
dpkg-query -S $(awk '{ print $2, substr($2, 5) }' "$bundled") 2>/dev/null |
    sed -n 's|^\([^:]*\)[^ ]*: \(/usr\)*\(.*\)$|/usr\3 \1|p' >"$work/packages"
while read -r name path; do
    package="$(awk -v path="$path" '$1 == path { print $2; exit }' "$work/packages")"
    [ -n "$package" ] || { echo "no Debian package holds $path" >&2; exit 1; }
    echo "$name $package"
done <"$bundled" >"$work/named"
# shellcheck disable=SC2046 # one package a word
dpkg-query -W -f='${Package} ${source:Package} ${Version}\n' $(awk '{ print $2 }' "$work/named" | sort -u) \
    >"$work/sources"
awk 'NR == FNR { source[$1] = $2 " " $3; next } { print $1, $2, source[$2] }' \
    "$work/sources" "$work/named" | sort >"$work/origins"
qt_version="$(dpkg-query -W -f='${Version}' libqt6core6)"
fonts_version="$(dpkg-deb -f "$fonts_deb" Version)"
dpkg-deb --fsys-tarfile "$fonts_deb" | tar -xOf - ./usr/share/doc/fonts-liberation2/copyright \
    >"$work/fonts-copyright"
wayland_version="$(dpkg-query -W -f='${Version}' libqt6waylandclient6)"

section() {
    printf '\n\n%s\n' "========================================================================"
    printf '%s\n' "$1"
    printf '%s\n\n' "========================================================================"
}

cat <<NOTICES
Third-party software in the Varnholt folder
===========================================

The libraries in lib/ and the Qt plugins in plugins/ are Debian 12's, copied
from its binary packages unchanged but for their run path (set with patchelf,
so that they find each other in the folder). Each keeps its own licence:
Debian's copyright file of each package follows below, then the full text of
every licence those files name.

Qt 6 (lib/libQt6*.so.6 and plugins/)
  Licence: GNU Lesser General Public License, version 3 (LGPL-3.0-only).
  From Debian's qt6-base $qt_version and qt6-wayland $wayland_version,
  built by Debian with its own patches.

  The LGPL lets you run this program with a modified Qt. The program loads Qt
  at start, so no relinking is needed: either put your own build of Qt 6
  (6.4 or any later 6.x) in lib/ under the same names (libQt6Core.so.6,
  libQt6Gui.so.6, libQt6Widgets.so.6, libQt6DBus.so.6, libQt6XcbQpa.so.6,
  libQt6WaylandClient.so.6 and the others there) with its plugins under
  plugins/, or leave the folder as it is and start the program with
    LD_LIBRARY_PATH=/your/qt/lib QT_PLUGIN_PATH=/your/qt/plugins ./varnholt
  which takes those before the ones in lib/. The program's complete source
  code is available under the GPL (see LICENSE.txt) from the same place as
  this folder.

The source of every library here under the LGPL comes beside this folder's
archive as
  $sources
which holds Debian's source packages of exactly the versions listed below,
each its .dsc and the files it names ("dpkg-source -x NAME.dsc" unpacks
one), for these source packages:
  $(grep -v '^#' "$here/lgpl-sources.txt" | paste -sd' ' -)
NOTICES
if [ -s "$offered" ]; then
    cat <<NOTICES

Debian's archive no longer held the source of these exact versions when this
folder was packed, so the archive cannot bring it:
$(sed 's/^/  /' "$offered")
For three years from the date of this release, $(date -u -d "@${SOURCE_DATE_EPOCH:-0}" +%Y-%m-%d), the Varnholt
developers offer anyone who asks the complete corresponding source of those
versions, on a medium customarily used for software interchange, for no more
than the cost of making and sending it: write to varnholt@varnholt.example.
Until then it can also be had from snapshot.debian.org, which keeps every
version Debian published.
NOTICES
fi
cat <<NOTICES

Liberation Sans (fonts/LiberationSans-Regular.ttf and
fonts/LiberationSans-Bold.ttf)
  Licence: SIL Open Font License, version 1.1 (OFL-1.1).
  From Debian's fonts-liberation2 $fonts_version, unchanged; the window uses
  them only where the system has no Liberation Sans of its own.

Each library and plugin and the Debian package it comes from (binary
package, source package and version):

NOTICES
sed 's/^/  /' "$work/origins"

for source in $(awk '{ print $3 }' "$work/origins" | sort -u); do
    package="$(awk -v source="$source" '$3 == source { print $2; exit }' "$work/origins")"
    version="$(awk -v source="$source" '$3 == source { print $4; exit }' "$work/origins")"
    section "Debian's copyright file for $source $version"
    cat "/usr/share/doc/$package/copyright"
    cat "/usr/share/doc/$package/copyright" >>"$work/copyrights"
done
section "Debian's copyright file for fonts-liberation2 $fonts_version"
cat "$work/fonts-copyright"
cat "$work/fonts-copyright" >>"$work/copyrights"
for licence in $(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]' "$work/copyrights" |
    sed 's|.*/||' | sort -u); do
    # GPL and LGPL are links to the newest version, which comes anyway.
    if [ ! -f "/usr/share/common-licenses/$licence" ] || [ -L "/usr/share/common-licenses/$licence" ]; then
        continue
    fi
    section "The licence $licence (/usr/share/common-licenses/$licence)"
    cat "/usr/share/common-licenses/$licence"
done
