#!/bin/sh
# Builds the players' per-user installer from a built varnholt.exe with wixl:
# the files stage-files.sh puts together, installed by varnholt.wxs. The same
# inputs give the same bytes: wixl's clock is held at SOURCE_DATE_EPOCH (else
# the last commit's) with faketime, and the package's own code, which wixl
# would draw at random, is made from what it holds.
# Usage: make-msi.sh EXE QT_PREFIX VERSION MSI
set -eu
exe="$1"
qt="$2"
version="$3"
msi="$4"
case "$msi" in
/*) ;;
*) msi="$PWD/$msi" ;;
esac
here="$(cd "$(dirname "$0")" && pwd)"
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || echo 315532800)}"

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
sh "$here/stage-files.sh" "$exe" "$qt" "$version" "$stage"
cp "$here/../../assets/icon.ico" "$here/varnholt.wxs" "$stage/"

# A GUID made from the text $1: the same text, the same GUID.
guid_of() {
    hex="$(printf '%s' "$1" | sha256sum | cut -c1-32)"
    printf '%s-%s-5%s-8%s-%s' "$(echo "$hex" | cut -c1-8)" "$(echo "$hex" | cut -c9-12)" \
        "$(echo "$hex" | cut -c14-16)" "$(echo "$hex" | cut -c18-20)" "$(echo "$hex" | cut -c21-32)" |
        tr a-f A-F
}
# Each version its own product, which the upgrade code ties to the others.
product="$(guid_of "Varnholt $version")"
package="$(guid_of "$(cd "$stage" && sha256sum -- *)")"

at="$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')"
rm -f "$msi"
(cd "$stage" && TZ=UTC faketime "$at" wixl -a x64 -D "Version=$version" -D "ProductCode=$product" \
    -o "$msi" varnholt.wxs)
TZ=UTC faketime "$at" msibuild "$msi" -s Varnholt "The Varnholt developers" "x64;1033" "{$package}"
