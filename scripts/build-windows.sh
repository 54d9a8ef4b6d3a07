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

# CMakePresets.json's "win64", with this dependency folder.
cmake --preset win64 -DUPDATER_WIN64_DEPS="$deps" ${BUILD_TYPE:+-DCMAKE_BUILD_TYPE="$BUILD_TYPE"}
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build --preset win64 --parallel "$(nproc)" "${targets[@]}"
