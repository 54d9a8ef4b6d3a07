#!/usr/bin/env bash
# Poco for Windows: the libraries the updater uses, static, with OpenSSL and
# the one zlib of the program (mingw-w64's) in place of Poco's bundled copy.
# Usage: build-poco.sh <version> <work-dir>
set -euo pipefail
version=$1 work=$2
source_dir="$work/poco"
"$SCRIPTS/fetch-source.sh" poco "$version" "$source_dir"

cd "$source_dir"
# Windows header names as mingw-w64 spells them (the file system is case-sensitive).
sed -i 's/<Winsock2.h>/<winsock2.h>/; s/<Iphlpapi.h>/<iphlpapi.h>/' Foundation/include/Poco/UnWindows.h
# mingw-w64's wincrypt.h defines TIMESTAMP_REQUEST as a macro.
sed -i '0,/^\t\tTIMESTAMP_REQUEST,/s//#undef TIMESTAMP_REQUEST\n\t\tTIMESTAMP_REQUEST,/' \
    Net/include/Poco/Net/ICMPv4PacketImpl.h
# zlib: the system's, not the bundled sources.
sed -i -E '/^\t\tsrc\/(adler32|compress|crc32|deflate|infback|inffast|inflate|inftrees|trees|zutil)\.c$/d' \
    Foundation/CMakeLists.txt
cat >>Foundation/CMakeLists.txt <<'CMAKE'
find_package(ZLIB REQUIRED)
target_link_libraries(Foundation PUBLIC ZLIB::ZLIB)
CMAKE
sed -i '1i include(CMakeFindDependencyMacro)\nfind_dependency(ZLIB REQUIRED)' \
    Foundation/cmake/PocoFoundationConfig.cmake
# JSON is not built; Util's package must not ask for it.
sed -i '/find_dependency(PocoJSON)/d' Util/cmake/PocoUtilConfig.cmake
echo '#include <zlib.h>' >Foundation/include/Poco/zlib.h
echo '#include <zconf.h>' >Foundation/include/Poco/zconf.h

"$SCRIPTS/cmake-dependency.sh" "$source_dir" "$work/poco-build" \
  -DENABLE_FOUNDATION=ON -DENABLE_NET=ON -DENABLE_CRYPTO=ON -DENABLE_NETSSL=ON \
  -DENABLE_NETSSL_WIN=OFF -DFORCE_OPENSSL=ON -DENABLE_UTIL=ON -DENABLE_ZIP=ON \
  -DENABLE_XML=ON -DENABLE_JSON=OFF \
  -DENABLE_ENCODINGS=OFF -DENABLE_ENCODINGS_COMPILER=OFF -DENABLE_MONGODB=OFF \
  -DENABLE_REDIS=OFF -DENABLE_PDF=OFF -DENABLE_SEVENZIP=OFF -DENABLE_CPPPARSER=OFF \
  -DENABLE_POCODOC=OFF -DENABLE_PAGECOMPILER=OFF -DENABLE_PAGECOMPILER_FILE2PAGE=OFF \
  -DENABLE_ACTIVERECORD=OFF -DENABLE_ACTIVERECORD_COMPILER=OFF -DENABLE_DATA=OFF \
  -DENABLE_DATA_SQLITE=OFF -DENABLE_DATA_MYSQL=OFF -DENABLE_DATA_POSTGRESQL=OFF \
  -DENABLE_DATA_ODBC=OFF -DENABLE_JWT=OFF -DENABLE_APACHECONNECTOR=OFF \
  -DENABLE_TESTS=OFF -DENABLE_SAMPLES=OFF -DPOCO_UNBUNDLED=OFF
