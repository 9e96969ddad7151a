#!/bin/sh
# The Windows program's icon file (the one app/varnholt.rc names) holds the
# renderings of the same drawing as the desktop and window icons, pixel for
# pixel, at each size Windows shows: made from assets/icon.svg, not drawn apart.
set -eu
assets="$(dirname "$0")/../../assets"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
icotool --extract --output="$work" "$assets/icon.ico"
sizes=""
for image in "$work"/*.png; do
    size="$(identify -format '%w' "$image")"
    sizes="$sizes $size"
    rsvg-convert --width="$size" --height="$size" --output="$work/expected.png" "$assets/icon.svg"
    differing="$(compare -metric AE "$image" "$work/expected.png" null: 2>&1)" || true
    [ "$differing" = 0 ] || {
        echo "FAIL: the ${size}-pixel image differs from the drawing in $differing pixels" >&2
        echo "(run scripts/make-pictures after changing assets/icon.svg)" >&2
        exit 1
    }
done
[ "$(echo $sizes | tr ' ' '\n' | sort -n | tr '\n' ' ')" = "16 24 32 48 64 256 " ] ||
    { echo "FAIL: sizes$sizes, not 16 24 32 48 64 256" >&2; exit 1; }
echo PASS
