#!/usr/bin/env bash
# Boost.Filesystem for Windows: its sources from Debian's boost package,
# compiled against the host's Boost headers (the same version; headers are
# the same on every target), into a static library.
# Usage: build-boost-filesystem.sh <version> <work-dir>
set -euo pipefail
version=$1 work=$2
source_dir="$work/boost-filesystem"
"$SCRIPTS/fetch-source.sh" boost1.74 "$version" "$source_dir" '*/libs/filesystem/src/*'

mkdir -p "$DEPS_PREFIX/include" "$DEPS_PREFIX/lib" "$work/boost-filesystem-build"
ln -sfn /usr/include/boost "$DEPS_PREFIX/include/boost"
cd "$work/boost-filesystem-build"
compile() {
  x86_64-w64-mingw32-g++-posix -std=gnu++17 $OPT_FLAGS -DNDEBUG \
    -DBOOST_FILESYSTEM_STATIC_LINK -DBOOST_ALL_NO_LIB -DBOOST_FILESYSTEM_SOURCE \
    -I"$DEPS_PREFIX/include" -c "$1" -o "$(basename "$1" .cpp).o"
}
export -f compile
printf '%s\0' "$source_dir"/libs/filesystem/src/*.cpp | xargs -0 -n 1 -P "$JOBS" bash -c 'compile "$0"'
rm -f "$DEPS_PREFIX/lib/libboost_filesystem.a"
x86_64-w64-mingw32-gcc-ar-posix rcs "$DEPS_PREFIX/lib/libboost_filesystem.a" *.o
