#!/usr/bin/env bash
# Builds expat for the Windows programs from Debian's own source package,
# as build/windows-expat/{include/expat.h,lib/libexpat.a}, so that no
# third-party source lives in this repository. Debian's apt sources name
# no source packages by default: a deb-src copy of them is made for this
# run only. The newest revision of libexpat1-dev that Debian serves is
# built where its source is served too, else the newest whose source is,
# and the script says so; build/windows-expat/REVISION says which. Does
# nothing when the library is there already.
#
# usage: windows/build_expat.sh
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$PWD/build/windows-expat
[ -f "$prefix/lib/libexpat.a" ] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sources.d" "$work/lists/partial" "$work/source"
for list in /etc/apt/sources.list.d/*.sources; do
  [ -e "$list" ] && sed 's/^Types: deb$/Types: deb-src/' "$list" >"$work/sources.d/$(basename "$list")"
done
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$work/sources.d/sources.list"
fi
apt=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/sources.d"
  -o "Dir::State::Lists=$work/lists" -o APT::Sandbox::User=root)
apt-get "${apt[@]}" update -q >/dev/null
wanted=$(apt-cache policy libexpat1-dev | sed -n 's/^  Candidate: //p')
served=$(apt-cache "${apt[@]}" showsrc expat 2>/dev/null | sed -n 's/^Version: //p' | sort -V -r -u)
cd "$work/source"
revision=
for candidate in $wanted $served; do
  if apt-get "${apt[@]}" source --download-only -q "expat=$candidate" >/dev/null 2>&1; then
    revision=$candidate
    break
  fi
  rm -f ./*
done
[ -n "$revision" ] || { echo "build_expat.sh: no source of expat is served" >&2; exit 1; }
if [ "$revision" != "$wanted" ]; then
  echo "build_expat.sh: the source of expat $wanted is not served; building $revision," \
    "the newest whose source is" >&2
fi
# apt has checked the files against the archive's signed index.
dpkg-source --no-check -x ./*.dsc tree >/dev/null
# Debian's patches test XML_DTD with #if, which CMake's plain #define breaks.
sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' tree/expat/expat_config.h.cmake
# expat is built with its own settings, without the project's -Werror.
cmake -S tree/expat -B build -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$OLDPWD/cmake/mingw-w64-x86_64.cmake" \
  -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
  -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF -DEXPAT_SHARED_LIBS=OFF \
  -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build build -j 8 >/dev/null
cmake --install build >/dev/null
echo "$revision" >"$prefix/REVISION"
echo "build_expat.sh: expat $revision in $prefix"
