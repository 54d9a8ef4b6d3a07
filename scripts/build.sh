#!/usr/bin/env bash
# Configures and builds into build/ (the updater lands in build/bin/updater):
# everything, or only the targets given; the settings are CMakePresets.json's
# "default" (by hand: cmake --preset default && cmake --build --preset default).
# BUILD_TYPE=... builds another type. Usage: build.sh [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset default ${BUILD_TYPE:+-DCMAKE_BUILD_TYPE="$BUILD_TYPE"}
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build --preset default --parallel "$(nproc)" "${targets[@]}"
