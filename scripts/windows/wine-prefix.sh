#!/usr/bin/env bash
# Makes the Wine prefix DIR, a copy of TEMPLATE when that prefix is made
# (much quicker than a new one), and leaves no Wine session running in it.
# Nothing is done when DIR is made. Wine links the user's shell folders to
# the home folder's: each prefix has a home folder of its own, DIR-home.
# Its output goes to DIR-setup.txt.
# Usage: wine-prefix.sh DIR [TEMPLATE]
set -euo pipefail
here=$(dirname "$0")
prefix=$(realpath -m "$1")
template=${2:+$(realpath -m "$2")}

[ ! -f "$prefix/system.reg" ] || exit 0
mkdir -p "$prefix-home"
exec >"$prefix-setup.txt" 2>&1
end_session() { WINEPREFIX=$prefix wineserver -k || true; WINEPREFIX=$prefix wineserver -w || true; }

if [ -n "$template" ] && [ -f "$template/system.reg" ]; then
  rm -rf "$prefix" "$prefix.copy"
  cp -a --reflink=auto "$template" "$prefix.copy"
  mv "$prefix.copy" "$prefix"
  exit 0
fi
# A session starting while the last one's server still goes down can fail
# at once; a second try starts a server of its own.
for attempt in 1 2 3; do
  if HOME=$prefix-home bash "$here/wine-run.sh" --prefix "$prefix" cmd /c ver; then
    end_session # its session has no display; a window program started in it would find none
    exit 0
  fi
  echo "attempt $attempt to start a session in $prefix failed"
  end_session
done
exit 1
