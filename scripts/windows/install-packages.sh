#!/usr/bin/env bash
# Installs the Debian 12 packages the Windows build and its tests need, with
# those of the Linux build (whose versions the Windows dependencies follow):
# the mingw-w64 compilers (posix threads), Wine, mingw-w64's zlib and what the
# dependency builds use. Only missing packages are installed.
set -euo pipefail

exec "$(dirname "$0")/../install-dependencies.sh" \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  mingw-w64-x86-64-dev libz-mingw-w64-dev \
  wine wine64 \
  dpkg-dev perl make xz-utils bzip2
