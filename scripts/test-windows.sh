#!/usr/bin/env bash
# Runs the Windows test programs of build-win64/ under Wine with ctest (the
# toolchain file makes Wine the programs' emulator, with a Wine prefix in
# build-win64/wine-prefix). Arguments go to ctest, e.g. -R unit_platform.
# Build first with scripts/build-windows.sh; the nginx broker is built here.
set -euo pipefail
cd "$(dirname "$0")/.."

# Make the Wine prefix first, so that no test's time limit pays for it.
scripts/windows/wine-run.sh --prefix build-win64/wine-prefix cmd /c ver >/dev/null
# A test that starts Wine's background services must not wait for them (see wine-run.sh).
export UPDATER_WINE_OUTPUT_THROUGH_FILES=1

# Programs under Wine cannot start Linux ones: the network and download tests
# ask this broker (a Linux program of build/) for their nginx servers.
bash scripts/build.sh nginx_broker >/dev/null
broker_folder=$(mktemp -d)
build/bin/nginx_broker "$PWD/build-win64/wine-prefix" "$broker_folder/port" &
broker=$!
trap 'kill "$broker" 2>/dev/null; wait "$broker" 2>/dev/null; rm -rf "$broker_folder"' EXIT
for _ in $(seq 100); do
  [ -f "$broker_folder/port" ] || ! kill -0 "$broker" 2>/dev/null && break
  sleep 0.1
done
[ -f "$broker_folder/port" ] || { echo "The nginx broker did not start" >&2; exit 1; }
export UPDATER_NGINX_BROKER="127.0.0.1:$(cat "$broker_folder/port")"

bash scripts/run-ctest.sh --preset win64 "$@" # CMakePresets.json
