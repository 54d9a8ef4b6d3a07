#!/usr/bin/env bash
# OpenSSL for Windows: static libraries and headers only.
# Usage: build-openssl.sh <version> <work-dir>
set -euo pipefail
version=$1 work=$2
source_dir="$work/openssl"
"$SCRIPTS/fetch-source.sh" openssl "$version" "$source_dir"

cd "$source_dir"
# The configuration folder is compiled in; an admin-only folder, so no user
# can plant a configuration file that every process using the library loads.
"$SCRIPTS/run-logged.sh" "$work/openssl.configure.log" \
  ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- \
  no-shared no-tests \
  --prefix="$DEPS_PREFIX" --libdir=lib \
  --openssldir="C:/Program Files/Common Files/SSL" \
  $OPT_FLAGS
"$SCRIPTS/run-logged.sh" "$work/openssl.build.log" make -j"$JOBS" build_libs
"$SCRIPTS/run-logged.sh" "$work/openssl.install.log" make install_dev
