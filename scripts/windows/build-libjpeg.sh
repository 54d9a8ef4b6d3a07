#!/usr/bin/env bash
# libjpeg-turbo for Windows (JUCE's image loading), static, without SIMD.
# JUCE includes the library's internals, so jpegint.h is installed too, and
# `boolean` is the type Windows' rpcndr.h gives it, in the library and its users.
# Usage: build-libjpeg.sh <version> <work-dir>
set -euo pipefail
version=$1 work=$2
source_dir="$work/libjpeg"
"$SCRIPTS/fetch-source.sh" libjpeg-turbo "$version" "$source_dir"

cat >>"$source_dir/jconfig.h.in" <<'C'

#ifndef HAVE_BOOLEAN
typedef unsigned char boolean;
#define HAVE_BOOLEAN
#endif
C
"$SCRIPTS/cmake-dependency.sh" "$source_dir" "$work/libjpeg-build" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
  -DWITH_JAVA=OFF -DCMAKE_INSTALL_LIBDIR="$DEPS_PREFIX/lib" \
  -DCMAKE_INSTALL_INCLUDEDIR="$DEPS_PREFIX/include"
install -m 644 "$source_dir/jpegint.h" "$DEPS_PREFIX/include/"
