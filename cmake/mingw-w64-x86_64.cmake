# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads),
# statically, and runs the built programs (tests, test discovery) under Wine.
# UPDATER_WIN64_DEPS (cache variable or environment) is the folder that holds
# the Windows builds of the dependencies (scripts/windows/build-dependencies.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(UPDATER_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${UPDATER_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${UPDATER_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${UPDATER_MINGW_TRIPLET}-windres)
find_program(CMAKE_MC_COMPILER ${UPDATER_MINGW_TRIPLET}-windmc REQUIRED)
set(CMAKE_AR ${UPDATER_MINGW_TRIPLET}-gcc-ar-posix)
set(CMAKE_RANLIB ${UPDATER_MINGW_TRIPLET}-gcc-ranlib-posix)

if(NOT UPDATER_WIN64_DEPS AND DEFINED ENV{UPDATER_WIN64_DEPS})
  set(UPDATER_WIN64_DEPS "$ENV{UPDATER_WIN64_DEPS}")
endif()
set(UPDATER_WIN64_DEPS "${UPDATER_WIN64_DEPS}" CACHE PATH
    "Folder with the Windows builds of the dependencies")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES UPDATER_WIN64_DEPS)

# Libraries and headers only from the Windows sysroot and the dependency
# folder; programs (code generators, the message compiler) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${UPDATER_MINGW_TRIPLET} ${UPDATER_WIN64_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(UPDATER_WIN64_DEPS)
  list(APPEND CMAKE_PREFIX_PATH ${UPDATER_WIN64_DEPS})
endif()

# Everything links statically: the programs need no DLL beside them.
set(ZLIB_USE_STATIC_LIBS ON)
set(OPENSSL_USE_STATIC_LIBS ON)
set(Boost_USE_STATIC_LIBS ON)
set(Boost_NO_BOOST_CMAKE ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Built programs run under Wine, in a Wine prefix of the build folder.
get_filename_component(UPDATER_WINE_RUN
    ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run.sh ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${UPDATER_WINE_RUN} --prefix ${CMAKE_BINARY_DIR}/wine-prefix)
