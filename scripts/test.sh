#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to a full test run: the suites,
# the Windows build's suites under Wine, then the sanitizer builds and a
# short fuzzing run of every parser.
set -euo pipefail
cd "$(dirname "$0")/.."

# Runs one step and says how long it took, for the time budget.
step() {
  local started=$SECONDS
  "$@"
  echo "== step took $((SECONDS - started)) s: $*"
}

step bash scripts/install-dependencies.sh
step bash scripts/build.sh
step bash -c "cd build && ctest --no-tests=error --output-on-failure --timeout 300 --parallel 2 -LE wine" # the Wine ones run last
# The Windows build's test programs under Wine (the dependencies are built
# once into a cache outside the clone; see README, "Building for Windows").
step bash scripts/windows/install-packages.sh
step bash scripts/build-windows.sh test_programs updater
step bash scripts/test-windows.sh --timeout 300 --parallel 2
step bash scripts/sanitize.sh asan
step bash scripts/sanitize.sh tsan
step bash scripts/fuzz.sh 15

# updater.exe under Wine updating Windows programs end to end (after the
# Windows build and its unit tests above).
step bash scripts/test-windows-e2e.sh
