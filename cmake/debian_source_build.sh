#!/usr/bin/env bash
# Builds a library from Debian's own source package with CMake and a
# toolchain file, and installs it under a prefix, so that no third-party
# source lives in this repository. Debian's apt sources name no source
# packages by default: a deb-src copy of them is made for this run only.
# The newest revision of the library's -dev package that Debian serves is
# built where its source is served too, else the newest whose source is,
# and the script says so; PREFIX/REVISION says which. Does nothing when
# PREFIX/REVISION is there already.
#
# usage: cmake/debian_source_build.sh SOURCE DEV_PACKAGE TOOLCHAIN PREFIX \
#          PROJECT [CMAKE_OPTION...]
#   PROJECT: the CMake project that builds it: tree/FOLDER for a folder of
#   the source package's tree, else a folder of this repository, which is
#   given the tree's path as SOURCE_TREE
set -euo pipefail
source_package=$1 dev_package=$2 toolchain=$(realpath "$3") prefix=$(realpath -m "$4")
project=$5
[[ $project == tree/* ]] || project=$(realpath "$project")
shift 5
[ -f "$prefix/REVISION" ] && exit 0
name=$(basename "$0")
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
wanted=$(apt-cache policy "$dev_package" | sed -n 's/^  Candidate: //p')
served=$(apt-cache "${apt[@]}" showsrc "$source_package" 2>/dev/null | sed -n 's/^Version: //p' | sort -V -r -u)
cd "$work/source"
revision=
for candidate in $wanted $served; do
  if apt-get "${apt[@]}" source --download-only -q "$source_package=$candidate" >/dev/null 2>&1; then
    revision=$candidate
    break
  fi
  rm -f ./*
done
[ -n "$revision" ] || { echo "$name: no source of $source_package is served" >&2; exit 1; }
if [ "$revision" != "$wanted" ]; then
  echo "$name: the source of $source_package $wanted is not served; building $revision," \
    "the newest whose source is" >&2
fi
# apt has checked the files against the archive's signed index.
dpkg-source --no-check -x ./*.dsc tree >/dev/null
# Debian's patches to expat test XML_DTD with #if, which CMake's plain
# #define breaks.
config=tree/expat/expat_config.h.cmake
[ ! -f "$config" ] || sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$config"
# The library is built with its own settings, without the project's -Werror.
cmake -S "$project" -B build --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release -DSOURCE_TREE="$PWD/tree" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
cmake --build build -j 8 >/dev/null
cmake --install build >/dev/null
echo "$revision" >"$prefix/REVISION"
echo "$name: $source_package $revision in $prefix"
