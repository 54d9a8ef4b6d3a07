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
# The folders OpenSSL reads at run time (its configuration, the default
# certificate store, engines, provider modules) are compiled in. Configure
# runs under a Linux perl, which takes a Windows path for a relative one and
# puts the prefix (this build machine's cache) in front, so they are given to
# make instead: the Windows defaults of OpenSSL's install notes, folders only
# administrators can write. No configuration file is loaded by itself either,
# so nothing in those folders changes how the library works in our programs.
RUNTIME_DIRS=(
  OPENSSLDIR="C:/Program Files/Common Files/SSL"
  ENGINESDIR="C:/Program Files/OpenSSL/lib/engines-3"
  MODULESDIR="C:/Program Files/OpenSSL/lib/ossl-modules"
)
"$SCRIPTS/run-logged.sh" "$work/openssl.configure.log" \
  ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- \
  no-shared no-tests no-autoload-config \
  "${UNUSED[@]}" \
  --prefix="$DEPS_PREFIX" --libdir=lib \
  $OPT_FLAGS
"$SCRIPTS/run-logged.sh" "$work/openssl.build.log" make -j"$JOBS" "${RUNTIME_DIRS[@]}" build_libs
"$SCRIPTS/run-logged.sh" "$work/openssl.install.log" make "${RUNTIME_DIRS[@]}" install_dev
