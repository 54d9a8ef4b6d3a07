#!/usr/bin/env bash
# Runs the Windows test programs of build-win64/ under Wine with ctest (the
# toolchain file makes Wine the programs' emulator, with a Wine prefix in
# build-win64/wine-prefix). Arguments go to ctest, e.g. -R unit_platform.
# Build first with scripts/build-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

# Make the Wine prefix first, so that no test's time limit pays for it.
scripts/windows/wine-run.sh --prefix build-win64/wine-prefix cmd /c ver >/dev/null
# A test that starts Wine's background services must not wait for them (see wine-run.sh).
export UPDATER_WINE_OUTPUT_THROUGH_FILES=1
cd build-win64
ctest --output-on-failure "$@"
