#!/usr/bin/env bash
# Configures and builds everything into build/ (the updater lands in build/bin/updater).
set -euo pipefail
cd "$(dirname "$0")/.."

# JUCE stamps build times into its objects; without this ccache never hits.
export CCACHE_SLOPPINESS=time_macros
# Paths relative to the checkout and no build folder in the hash, so a fresh
# clone (or another work tree) hits the same cache entries.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
cmake --build build --parallel "$(nproc)"
