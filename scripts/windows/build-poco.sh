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
# Neither JSON nor XML is built: Util goes without its XML and JSON
# configurations, and Zip uses only Foundation (it only declares more).
sed -i '/find_dependency(Poco\(JSON\|XML\))/d' Util/cmake/PocoUtilConfig.cmake
sed -i '/find_dependency(Poco\(Util\|XML\))/d' Zip/cmake/PocoZipConfig.cmake
sed -i 's/^target_link_libraries(Zip PUBLIC Poco::Util Poco::XML)$/target_link_libraries(Zip PUBLIC Poco::Foundation)/' \
    Zip/CMakeLists.txt
sed -i '/^if(ENABLE_SEVENZIP OR ENABLE_ZIP)$/,/^endif()$/{/ENABLE_XML/d}' CMakeLists.txt
# Every source of a Poco library includes the library's header first, and
# most of its compile time is the Windows headers under it: precompile that
# header, for C++ (Foundation has C sources too). The one source
# that sets a macro before it is compiled as it is.
precompile() {
  local folder=$1 target=$2 header=$3
  echo "target_precompile_headers($target PRIVATE \"\$<\$<COMPILE_LANGUAGE:CXX>:\${CMAKE_CURRENT_SOURCE_DIR}/include/Poco/$header>\")" \
      >>"$folder/CMakeLists.txt"
}
precompile Foundation Foundation Foundation.h
precompile Net Net Net/Net.h
precompile Crypto Crypto Crypto/Crypto.h
precompile NetSSL_OpenSSL NetSSL Net/NetSSL.h
precompile Util Util Util/Util.h
precompile Zip Zip Zip/Zip.h
echo 'set_source_files_properties(src/WebSocketImpl.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)' >>Net/CMakeLists.txt
echo '#include <zlib.h>' >Foundation/include/Poco/zlib.h
echo '#include <zconf.h>' >Foundation/include/Poco/zconf.h

"$SCRIPTS/cmake-dependency.sh" "$source_dir" "$work/poco-build" \
  -DENABLE_FOUNDATION=ON -DENABLE_NET=ON -DENABLE_CRYPTO=ON -DENABLE_NETSSL=ON \
  -DENABLE_NETSSL_WIN=OFF -DFORCE_OPENSSL=ON -DENABLE_UTIL=ON -DENABLE_ZIP=ON \
  -DENABLE_XML=OFF -DENABLE_JSON=OFF \
  -DENABLE_ENCODINGS=OFF -DENABLE_ENCODINGS_COMPILER=OFF -DENABLE_MONGODB=OFF \
  -DENABLE_REDIS=OFF -DENABLE_PDF=OFF -DENABLE_SEVENZIP=OFF -DENABLE_CPPPARSER=OFF \
  -DENABLE_POCODOC=OFF -DENABLE_PAGECOMPILER=OFF -DENABLE_PAGECOMPILER_FILE2PAGE=OFF \
  -DENABLE_ACTIVERECORD=OFF -DENABLE_ACTIVERECORD_COMPILER=OFF -DENABLE_DATA=OFF \
  -DENABLE_DATA_SQLITE=OFF -DENABLE_DATA_MYSQL=OFF -DENABLE_DATA_POSTGRESQL=OFF \
  -DENABLE_DATA_ODBC=OFF -DENABLE_JWT=OFF -DENABLE_APACHECONNECTOR=OFF \
  -DENABLE_TESTS=OFF -DENABLE_SAMPLES=OFF -DPOCO_UNBUNDLED=OFF
