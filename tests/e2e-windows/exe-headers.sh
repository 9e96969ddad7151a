#!/bin/sh
# The program runs from a bare folder on any 64-bit Windows: a GUI-subsystem
# x86-64 executable carrying its icon, stripped, that imports no Qt, MinGW or
# C++ runtime DLL.
set -eu
exe="$1"
headers="$(x86_64-w64-mingw32-objdump -p "$exe")"
echo "$headers" | grep -q '^Magic.*PE32+' || { echo "FAIL: not a 64-bit program" >&2; exit 1; }
echo "$headers" | grep -qE '^Subsystem\s+00000002' ||
    { echo "FAIL: not the Windows GUI subsystem" >&2; exit 1; }
# An icon group (resource type 14) among the top-level resource types.
echo "$headers" | grep -qE '^[0-9a-f]+   Entry: ID: 0x00000e,' || { echo "FAIL: no icon" >&2; exit 1; }
x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug_' && { echo "FAIL: not stripped" >&2; exit 1; }
imports="$(echo "$headers" | sed -n 's/^\s*DLL Name: //p' | sort -u)"
echo "imports: $(echo "$imports" | tr '\n' ' ')"
# Qt's, MinGW's (libstdc++, libgcc, libwinpthread) and Visual C++'s runtimes
# are not part of Windows.
foreign="$(echo "$imports" | grep -iE '^(qt|lib|msvcp|vcruntime)' || true)"
[ -z "$foreign" ] || { echo "FAIL: needs DLLs that Windows does not have: $foreign" >&2; exit 1; }
echo PASS
