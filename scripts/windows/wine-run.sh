#!/usr/bin/env bash
# Runs a Windows program under Wine (64-bit) in the project's own Wine prefix,
# quietly and without the Mono/Gecko installers. The prefix is made on first
# use (about 7 s); concurrent first uses wait for each other.
# Usage: wine-run.sh [--prefix DIR] program.exe [arguments...]
# Without --prefix: $WINEPREFIX, else ~/.cache/updater-wine64.
# With UPDATER_WINE_OUTPUT_THROUGH_FILES=1 the program's output reaches ours
# only when it has ended. Wine starts its background services with the first
# program of a session, and they keep that program's output open until the
# session ends: a caller reading it through a pipe (ctest) would wait for them.
set -euo pipefail

prefix=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/updater-wine64}
if [ "${1:-}" = "--prefix" ]; then
  prefix=$(realpath -m "$2") # Wine wants an absolute path
  shift 2
fi
if [ $# -eq 0 ]; then
  echo "Usage: $0 [--prefix DIR] program.exe [arguments...]" >&2
  exit 2
fi

export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

make_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # Programs see Windows 10, as on the machines the updater is made for.
    if ! { wine wineboot --init && wine winecfg /v win10 && wineserver --wait; } \
        >"$WINEPREFIX.log" 2>&1; then
      echo "Cannot make the Wine prefix $WINEPREFIX (see $WINEPREFIX.log)" >&2
      exit 1
    fi
  fi
  flock -u 9
}

[ -f "$WINEPREFIX/system.reg" ] || make_prefix
if [ "${UPDATER_WINE_OUTPUT_THROUGH_FILES:-}" != 1 ]; then
  exec wine "$@"
fi
output=$(mktemp -d)
trap 'rm -rf "$output"' EXIT
status=0
wine "$@" >"$output/out" 2>"$output/err" || status=$?
cat "$output/out"
cat "$output/err" >&2
exit "$status"
