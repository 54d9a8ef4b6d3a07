#!/usr/bin/env bash
# Configures and builds everything into build/ (the updater lands in build/bin/updater).
set -euo pipefail
cd "$(dirname "$0")/.."

# JUCE stamps build times into its objects; without this ccache never hits.
export CCACHE_SLOPPINESS=time_macros
cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
cmake --build build --parallel "$(nproc)"
