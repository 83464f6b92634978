#!/usr/bin/env bash
# Builds expat's static library, without its tools, from Debian's source
# package with a toolchain file, under a prefix (see debian_source_build.sh).
#
# usage: cmake/build_expat.sh TOOLCHAIN PREFIX
set -euo pipefail
exec "$(dirname "$0")/debian_source_build.sh" expat libexpat1-dev "$1" "$2" tree/expat \
  -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
  -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF -DEXPAT_SHARED_LIBS=OFF
