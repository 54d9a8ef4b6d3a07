#!/usr/bin/env bash
# Builds the Windows dependencies of the updater once, from Debian's source
# packages of the versions the Linux build uses, into a cache folder outside
# the clone keyed by those versions, the compiler and these scripts. Later
# runs (from any clone on the machine) only check the cache.
# Prints the dependency folder (for UPDATER_WIN64_DEPS) as its last line.
# The cache root is $UPDATER_WIN64_DEPS_CACHE, else /var/cache/updater-win64-deps
# when writable, else ~/.cache/updater-win64-deps.
set -euo pipefail

# Builds share the machine: run at the lowest priority.
if [ -z "${UPDATER_DEPS_NICED:-}" ]; then
  UPDATER_DEPS_NICED=1 exec nice -n 19 "$0" "$@"
fi

export SCRIPTS
SCRIPTS=$(cd "$(dirname "$0")" && pwd)
export TOOLCHAIN_FILE="$SCRIPTS/../../cmake/mingw-w64-x86_64.cmake"
export OPT_FLAGS="-O2"
export JOBS=${JOBS:-$(nproc)}

cache_root() {
  if [ -n "${UPDATER_WIN64_DEPS_CACHE:-}" ]; then
    echo "$UPDATER_WIN64_DEPS_CACHE"
  elif mkdir -p /var/cache/updater-win64-deps 2>/dev/null && [ -w /var/cache/updater-win64-deps ]; then
    echo /var/cache/updater-win64-deps
  else
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/updater-win64-deps"
  fi
}

# The source package and version behind each installed -dev package.
source_version() {
  dpkg-query -W -f='${source:Version}' "$1"
}

# Each dependency at the source version of the Linux package it mirrors.
declare -A VERSIONS=(
  [openssl]=$(source_version libssl-dev)
  [poco]=$(source_version libpoco-dev)
  [boost-filesystem]=$(source_version libboost-filesystem1.74-dev)
  [libpng]=$(source_version libpng-dev)
  [libjpeg]=$(source_version libjpeg-dev)
  [googletest]=$(source_version googletest)
)
ORDER=(openssl poco boost-filesystem libpng libjpeg googletest)

cache_key() {
  {
    for name in "${ORDER[@]}"; do echo "$name ${VERSIONS[$name]}"; done
    echo "zlib $(source_version libz-mingw-w64-dev)"
    echo "compiler $(x86_64-w64-mingw32-g++-posix --version | head -1)"
    cat "$SCRIPTS"/build-*.sh "$SCRIPTS"/cmake-dependency.sh "$SCRIPTS"/fetch-source.sh "$TOOLCHAIN_FILE"
  } | sha256sum | cut -c1-16
}

prepare_private_apt() {
  export APT_DIR="$root/apt"
  mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial" "$APT_DIR/sources"
  "$SCRIPTS/private-apt-sources.sh" >"$APT_DIR/sources.list"
  apt-get -qq -o Dir::Etc::SourceList="$APT_DIR/sources.list" -o Dir::Etc::SourceParts=/dev/null \
    -o Dir::State::Lists="$APT_DIR/lists" -o Dir::Cache="$APT_DIR/cache" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root update >&2
}

build_all() {
  local work="$root/work-$key" name start
  rm -rf "$DEPS_PREFIX" "$work"
  mkdir -p "$DEPS_PREFIX" "$work"
  prepare_private_apt
  for name in "${ORDER[@]}"; do
    echo "Building $name ${VERSIONS[$name]} for Windows" >&2
    start=$SECONDS
    "$SCRIPTS/build-$name.sh" "${VERSIONS[$name]}" "$work" >&2
    echo "$name ${VERSIONS[$name]} $((SECONDS - start)) s" >>"$DEPS_PREFIX/versions.txt"
  done
  rm -rf "$work"
  touch "$DEPS_PREFIX/.complete"
}

root=$(cache_root)
mkdir -p "$root"
key=$(cache_key)
export DEPS_PREFIX="$root/$key"

# One build at a time per machine; the others wait and then find it done.
exec 8>"$root/.lock"
flock 8
if [ ! -f "$DEPS_PREFIX/.complete" ]; then
  start=$SECONDS
  build_all
  echo "Windows dependencies built in $((SECONDS - start)) s into $DEPS_PREFIX" >&2
fi
echo "$DEPS_PREFIX"
