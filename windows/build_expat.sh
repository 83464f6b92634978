#!/usr/bin/env bash
# Builds expat for the Windows programs from Debian's own source package,
# as build/windows-expat/{include/expat.h,lib/libexpat.a,REVISION}. Does
# nothing when the library is there already.
#
# usage: windows/build_expat.sh
set -euo pipefail
cd "$(dirname "$0")/.."
exec cmake/build_expat.sh cmake/mingw-w64-x86_64.cmake build/windows-expat
