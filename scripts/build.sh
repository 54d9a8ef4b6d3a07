#!/usr/bin/env bash
# Configures and builds into build/ (the updater lands in build/bin/updater):
# everything, or only the targets given. Usage: build.sh [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/ccache-env.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$UPDATER_RELWITHDEBINFO_FLAGS" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$UPDATER_RELWITHDEBINFO_FLAGS"
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build --parallel "$(nproc)" "${targets[@]}"
