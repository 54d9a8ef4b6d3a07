#!/usr/bin/env bash
# Configures, builds and installs one CMake-built dependency for Windows:
# static, at the dependencies' optimisation level, into $DEPS_PREFIX.
# Usage: cmake-dependency.sh <source-dir> <build-dir> [cmake options...]
# Needs TOOLCHAIN_FILE, DEPS_PREFIX, OPT_FLAGS and JOBS (build-dependencies.sh).
set -euo pipefail

source_dir=$1 build_dir=$2
shift 2
rm -rf "$build_dir"
# Relative paths given to CMake resolve against the current folder: make it ours.
cd "$(dirname "$build_dir")"

"$SCRIPTS/run-logged.sh" "$build_dir.configure.log" \
  cmake -S "$source_dir" -B "$build_dir" -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_FILE" \
  -DUPDATER_WIN64_DEPS="$DEPS_PREFIX" \
  -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="$OPT_FLAGS -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELEASE="$OPT_FLAGS -DNDEBUG" \
  -DBUILD_SHARED_LIBS=OFF \
  "$@"
"$SCRIPTS/run-logged.sh" "$build_dir.build.log" cmake --build "$build_dir" --parallel "$JOBS"
"$SCRIPTS/run-logged.sh" "$build_dir.install.log" cmake --install "$build_dir"
