#!/usr/bin/env bash
# Installs the engine of a build folder into WORK/prefix and builds the
# consumer project against it in WORK/build, as a maker's product would.
# Usage: build-consumer.sh CMAKE BUILD_DIR WORK CXX_COMPILER BUILD_TYPE [LINKER_FLAGS]
set -euo pipefail
cmake=$1 build=$2 work=$3 compiler=$4 type=$5 linker_flags=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
"$cmake" --install "$build" --component engine --prefix "$work/prefix" >/dev/null
"$cmake" -S "$here" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_BUILD_TYPE="$type" -DCMAKE_EXE_LINKER_FLAGS="$linker_flags" "${launcher[@]}" >/dev/null
"$cmake" --build "$work/build" >/dev/null
