# Writes the licence notices of every part linked into updater.exe, copied
# from the Debian packages' copyright files when the program is built, and a
# note on the source packages (with versions) the parts are built from.
# Usage: cmake -DOUT=FOLDER -P ThirdPartyNotices.cmake
if(NOT OUT)
  message(FATAL_ERROR "OUT (the notices folder) is not set")
endif()

# Notice file|part|the Debian package whose copyright file and source cover it.
set(parts
    "openssl|OpenSSL|libssl-dev"
    "poco|Poco|libpoco-dev"
    "boost|Boost|libboost-filesystem1.74-dev"
    "zlib|zlib|libz-mingw-w64-dev"
    "libpng|libpng|libpng-dev"
    "libjpeg-turbo|libjpeg-turbo|libjpeg-dev"
    "juce|JUCE|juce-modules-source"
    "mingw-w64|mingw-w64 runtime and winpthreads|mingw-w64-x86-64-dev"
    "gcc-runtime|GCC runtime (libgcc, libstdc++)|g++-mingw-w64-x86-64-posix")

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(table "")
foreach(part IN LISTS parts)
  string(REPLACE "|" ";" fields "${part}")
  list(GET fields 0 file_name)
  list(GET fields 1 name)
  list(GET fields 2 package)
  set(copyright /usr/share/doc/${package}/copyright)
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package} \${source:Version}" ${package}
                  OUTPUT_VARIABLE source RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT EXISTS ${copyright})
    message(FATAL_ERROR "No installed Debian package ${package} with a copyright file, for the notice of ${name}")
  endif()
  configure_file(${copyright} ${OUT}/${file_name}.txt COPYONLY)
  string(REPLACE " " ";" source "${source}")
  list(GET source 0 source_package)
  list(GET source 1 source_version)
  string(APPEND table "${name}\n    notice:  ${file_name}.txt (from ${package})\n"
                      "    source:  Debian source package ${source_package}, version ${source_version}\n")
endforeach()

file(WRITE ${OUT}/SOURCES.txt
"Where the sources of the parts of updater.exe come from

updater.exe links the parts below statically. Each is built from a Debian 12
source package at the version given: OpenSSL, Poco, Boost.Filesystem, libpng
and libjpeg-turbo are compiled for Windows from those sources by the updater's
build scripts (scripts/windows/), zlib, the mingw-w64 runtime, winpthreads and
the GCC runtime are Debian's own mingw-w64 builds, and JUCE is compiled from
Debian's copy of its modules. A source package is fetched with
\"apt-get source PACKAGE=VERSION\" (with deb-src lines for Debian 12), or from
https://snapshot.debian.org/package/PACKAGE/VERSION/ . Each part's licence
notice is its package's copyright file, in this folder.

${table}")
