#!/bin/sh
# Prints THIRD-PARTY-NOTICES.txt for the Windows zip: what varnholt.exe links
# in statically besides its own code, under which licences, and where the exact
# source is. The texts come from the Debian packages the parts were built from.
# Usage: third-party-notices.sh QT_PREFIX
set -eu
qt_version="$(sed -n 's/^qt6-base \([^ ]*\) .*/\1/p' "$1/varnholt-qt-source.txt")"
mingw_version="$(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev)"
gcc_version="$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"

section() {
    printf '\n\n%s\n' "========================================================================"
    printf '%s\n' "$1"
    printf '%s\n\n' "========================================================================"
}

cat <<NOTICES
Third-party software in varnholt.exe
====================================

varnholt.exe is linked statically with the following software. Each part
keeps its own licence; the full texts follow below.

Qt 6 (Core, Gui, Widgets and the Windows platform plugin)
  Licence: GNU Lesser General Public License, version 3 (LGPL-3.0-only).
  Built from the Debian source package qt6-base, version $qt_version,
  unchanged, with Debian's own patches. Its source is in Debian's archive:
    apt-get source qt6-base=$qt_version
  Qt in turn carries third-party code (zlib, libpng, libjpeg, PCRE2,
  HarfBuzz, double-conversion and others) whose copyright holders and
  licences are listed in Debian's copyright file for qt6-base, below.

  The LGPL lets you replace Qt in this program with a modified version. The
  program's complete source code, with the scripts that build this Qt and
  link the program against it, is available under the GPL (see Varnholt-LICENSE.txt)
  from the same place as this zip; rebuilding it with your own Qt gives you
  a program linked with that Qt.

MinGW-w64 runtime (C runtime start-up code and winpthreads)
  Version $mingw_version of Debian's mingw-w64 packages. Licences: as given in
  Debian's copyright file for mingw-w64, reproduced below (mostly public domain,
  ZPL-2.1 and MIT-style licences).

GCC runtime libraries (libstdc++, libgcc)
  From Debian's gcc-mingw-w64 $gcc_version: GNU General Public License,
  version 3, with the GCC Runtime Library Exception, version 3.1, under which
  a program compiled with GCC may be distributed under licences of its choice.
NOTICES

section "Debian's copyright file for qt6-base $qt_version"
cat /usr/share/doc/libqt6core6/copyright
section "GNU Lesser General Public License, version 3"
cat /usr/share/common-licenses/LGPL-3
section "Debian's copyright file for mingw-w64 $mingw_version"
cat /usr/share/doc/mingw-w64-x86-64-dev/copyright
