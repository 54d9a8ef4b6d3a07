#!/usr/bin/env bash
# Configures and builds CMakePresets.json presets one after the other, for
# scripts/test.sh to build the next build folders while the tests of one
# wait (it runs this at the lowest priority). Each preset's output goes to
# DIR/PRESET.log and, once built, its exit status to DIR/PRESET.status.
# Usage: build-ahead.sh DIR PRESET...
set -uo pipefail
cd "$(dirname "$0")/.."

dir=$1
shift
for preset in "$@"; do
  status=0
  { cmake --preset "$preset" && cmake --build --preset "$preset" --parallel "$(nproc)"; } \
      >"$dir/$preset.log" 2>&1 || status=$?
  echo "$status" >"$dir/$preset.status"
done
