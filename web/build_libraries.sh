#!/usr/bin/env bash
# Builds expat and zlib for the web page's module from Debian's own source
# packages, as build/web-expat and build/web-zlib ({include,lib,REVISION}),
# so that no third-party source lives in this repository and the page's
# import reads scores as the programs do. Does nothing for a library that
# is there already.
#
# usage: web/build_libraries.sh
set -euo pipefail
cd "$(dirname "$0")/.."
toolchain=cmake/wasm32-wasi.cmake
cmake/build_expat.sh $toolchain build/web-expat
cmake/debian_source_build.sh zlib zlib1g-dev $toolchain build/web-zlib web/zlib
