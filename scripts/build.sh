#!/usr/bin/env bash
# Configures and builds everything into build/ (the updater lands in build/bin/updater).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/ccache-env.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
cmake --build build --parallel "$(nproc)"
