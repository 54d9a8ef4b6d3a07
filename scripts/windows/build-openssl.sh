#!/usr/bin/env bash
# OpenSSL for Windows: static libraries and headers only.
# Usage: build-openssl.sh <version> <work-dir>
set -euo pipefail
version=$1 work=$2
source_dir="$work/openssl"
"$SCRIPTS/fetch-source.sh" openssl "$version" "$source_dir"

cd "$source_dir"
# What neither the updater nor Poco calls: engines, the legacy provider,
# message and timestamp formats beside X.509 and OCSP, and ciphers and
# digests that no TLS connection of ours offers.
UNUSED=(
  no-engine no-legacy no-cms no-cmp no-ts no-ct no-srp no-comp no-dtls no-nextprotoneg
  no-gost no-idea no-seed no-camellia no-aria no-sm2 no-sm3 no-sm4 no-whirlpool
  no-mdc2 no-md4 no-rc2 no-rc4 no-bf no-cast no-siv
)
# The configuration folder is compiled in; an admin-only folder, so no user
# can plant a configuration file that every process using the library loads.
"$SCRIPTS/run-logged.sh" "$work/openssl.configure.log" \
  ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- \
  no-shared no-tests \
  "${UNUSED[@]}" \
  --prefix="$DEPS_PREFIX" --libdir=lib \
  --openssldir="C:/Program Files/Common Files/SSL" \
  $OPT_FLAGS
"$SCRIPTS/run-logged.sh" "$work/openssl.build.log" make -j"$JOBS" build_libs
"$SCRIPTS/run-logged.sh" "$work/openssl.install.log" make install_dev
