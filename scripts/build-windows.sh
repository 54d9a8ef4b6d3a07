#!/usr/bin/env bash
# Cross-builds the updater and its test programs for 64-bit Windows into
# build-win64/ (the updater lands in build-win64/bin/updater.exe, statically
# linked). The Windows dependencies are built on first use into a cache
# outside the clone (scripts/windows/build-dependencies.sh), then reused.
# Packages: scripts/windows/install-packages.sh. Usage: build-windows.sh [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

deps=$(scripts/windows/build-dependencies.sh | tail -n 1)
# Other dependency builds (new versions): find everything again.
if [ -f build-win64/CMakeCache.txt ] &&
   ! grep -qxF "UPDATER_WIN64_DEPS:PATH=$deps" build-win64/CMakeCache.txt; then
  rm build-win64/CMakeCache.txt
fi

source scripts/ccache-env.sh
cmake -S . -B build-win64 \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DUPDATER_WIN64_DEPS="$deps" \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
  -DCMAKE_CXX_FLAGS_RELEASE="$UPDATER_RELEASE_FLAGS" \
  -DCMAKE_C_FLAGS_RELEASE="$UPDATER_RELEASE_FLAGS"
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build-win64 --parallel "$(nproc)" "${targets[@]}"
