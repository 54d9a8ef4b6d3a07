#!/usr/bin/env bash
# libpng for Windows (JUCE's image loading), static, on mingw-w64's zlib.
# Usage: build-libpng.sh <version> <work-dir>
set -euo pipefail
version=$1 work=$2
"$SCRIPTS/fetch-source.sh" libpng1.6 "$version" "$work/libpng"
"$SCRIPTS/cmake-dependency.sh" "$work/libpng" "$work/libpng-build" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
