#!/bin/sh
# Packs the corresponding source of the LGPL libraries in the portable folder:
# Debian's source package (its .dsc and the files that names) of each source
# package lgpl-sources.txt lists, at exactly the version whose binaries the
# folder holds, into one archive with fixed times, owners and order. Debian's
# archive keeps only the newest version of each: one that is no longer there
# is written to OFFERED as "SOURCE VERSION", for the notices' written offer.
# Usage: make-sources.sh BUNDLED ARCHIVE EPOCH OFFERED
#   BUNDLED: lines "NAME-IN-FOLDER ORIGINAL-PATH", as for third-party-notices.sh
set -eu
LC_ALL=C
export LC_ALL
bundled="$1"
archive="$2"
epoch="$3"
offered="$4"
: >"$offered"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The source package and version of each file's binary package, as the
# notices find them.
# shellcheck disable=SC2046 # one path a word
dpkg-query -S $(awk '{ print $2, substr($2, 5) }' "$bundled") 2>/dev/null |
    sed -n 's|^\([^:]*\)[^ ]*: .*$|\1|p' | sort -u >"$work/packages"
# shellcheck disable=SC2046 # one package a word
dpkg-query -W -f='${source:Package} ${source:Version}\n' $(cat "$work/packages") | sort -u >"$work/sources"
mkdir "$work/sources.d"
grep -v '^#' "$here/lgpl-sources.txt" | while read -r source; do
    version="$(awk -v source="$source" '$1 == source { print $2 }' "$work/sources")"
    if [ -z "$version" ]; then
        echo "lgpl-sources.txt names $source, of which the folder holds nothing" >&2
        exit 1
    fi
    if ! apt-cache showsrc "$source" 2>/dev/null | grep -qx "Version: $version"; then
        if ! apt-cache showsrc "$source" 2>/dev/null | grep -q '^Version: '; then
            echo "No source entries for $source: add deb-src entries (scripts/build-windows-qt does, as root)" >&2
            exit 1
        fi
        echo "Debian's archive no longer has the source of $source $version: offered in writing" >&2
        echo "$source $version" >>"$offered"
        continue
    fi
    (cd "$work/sources.d" && apt-get source --download-only -qq "$source=$version" >"$work/apt.log" 2>&1) || {
        echo "Debian's source of $source $version could not be fetched:" >&2
        cat "$work/apt.log" >&2
        exit 1
    }
done
name="$(basename "$archive" .tar)"
mv "$work/sources.d" "$work/$name"
find "$work/$name" -type f -exec chmod 644 {} +
chmod 755 "$work/$name"
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -C "$work" -cf "$archive" "$name"
