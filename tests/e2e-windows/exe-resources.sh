#!/bin/sh
# What Windows shows in the file's properties and reads before the program
# starts: the version resource with the project's version and names, the
# embedded manifest (Common Controls 6, asInvoker, Windows 10 and 11, long
# paths, UTF-8, per-monitor DPI awareness as Qt sets it) and the icon in each
# size Windows shows; for varnholt.exe and varnholt.com alike.
# Usage: exe-resources.sh EXE [VERSION]
set -eu
exe="$1"
version="${2:-}"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The version resource's names and values, one UTF-16 string a line.
wrestool -x --raw -t 16 "$exe" >"$work/version.bin" || fail "no version resource"
strings -el "$work/version.bin" >"$work/version.txt"
field() {
    awk -v name="$1" 'found { print; exit } $0 == name { found = 1 }' "$work/version.txt"
}
[ "$(field ProductName)" = Varnholt ] || fail "product name: '$(field ProductName)'"
[ "$(field OriginalFilename)" = "$(basename "$exe")" ] || fail "original file name: '$(field OriginalFilename)'"
[ -n "$(field FileDescription)" ] || fail "no file description"
field LegalCopyright | grep -q 'Copyright' || fail "copyright: '$(field LegalCopyright)'"
if [ -n "$version" ]; then
    [ "$(field FileVersion)" = "$version" ] || fail "file version: '$(field FileVersion)', expected $version"
    [ "$(field ProductVersion)" = "$version" ] || fail "product version: '$(field ProductVersion)'"
fi

# Exactly one manifest, the program's own.
[ "$(wrestool -l -t 24 "$exe" | wc -l)" -eq 1 ] || fail "not exactly one manifest: $(wrestool -l -t 24 "$exe")"
wrestool -x --raw -t 24 "$exe" >"$work/manifest.xml"
for wanted in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' 'level="asInvoker"' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' \
    '>true</longPathAware>' '>UTF-8</activeCodePage>' '>PerMonitorV2</dpiAwareness>'; do
    grep -qF "$wanted" "$work/manifest.xml" || fail "the manifest lacks $wanted"
done

# The icon's images (resource type 3), by their widths.
wrestool -x -t 14 "$exe" >"$work/icon.ico" || fail "no icon"
sizes="$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')"
[ "$sizes" = "16 24 32 48 64 256 " ] || fail "the icon's images are $sizes, not 16 24 32 48 64 256"
echo PASS
