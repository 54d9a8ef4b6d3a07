#!/usr/bin/env bash
# libjpeg-turbo for Windows (JUCE's image loading), static, without SIMD.
# JUCE includes the library's internals, so jpegint.h is installed too, and
# includes the library inside a namespace where it expects `boolean`: declare
# it there too, as the same unsigned char as Windows' rpcndr.h.
# Usage: build-libjpeg.sh <version> <work-dir>
set -euo pipefail
version=$1 work=$2
source_dir="$work/libjpeg"
"$SCRIPTS/fetch-source.sh" libjpeg-turbo "$version" "$source_dir"

sed -i '/^#ifndef __RPCNDR_H__/{N;N;s/.*\n\(typedef unsigned char boolean;\)\n#endif/\1/}' \
    "$source_dir/win/jconfig.h.in"
if grep -q __RPCNDR_H__ "$source_dir/win/jconfig.h.in"; then
  echo "win/jconfig.h.in changed: boolean is still guarded" >&2
  exit 1
fi
"$SCRIPTS/cmake-dependency.sh" "$source_dir" "$work/libjpeg-build" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
  -DWITH_JAVA=OFF -DCMAKE_INSTALL_LIBDIR="$DEPS_PREFIX/lib" \
  -DCMAKE_INSTALL_INCLUDEDIR="$DEPS_PREFIX/include"
install -m 644 "$source_dir/jpegint.h" "$DEPS_PREFIX/include/"
