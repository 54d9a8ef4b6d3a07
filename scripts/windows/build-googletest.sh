#!/usr/bin/env bash
# GoogleTest for Windows, from the sources the googletest package installs.
# Usage: build-googletest.sh <version> <work-dir>
set -euo pipefail
work=$2
"$SCRIPTS/cmake-dependency.sh" /usr/src/googletest "$work/googletest-build" \
  -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF
