# The platform library's tests, with what they need and nothing more, so that
# they also build alone (UPDATER_PLATFORM_ONLY). Included by tests/CMakeLists.txt.
include(GoogleTest)

# Temporary folders, files, environment and PE images.
add_library(test_files STATIC
    ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/PeImage.cpp)
target_include_directories(test_files PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(test_files PRIVATE ${UPDATER_WARNINGS})
target_link_libraries(test_files PUBLIC Boost::filesystem GTest::gtest)
if(WIN32)
  # The system's registry tool, started through the platform layer.
  target_sources(test_files PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support/RegistryTool.cpp)
  target_link_libraries(test_files PUBLIC platform)
endif()

# A program that records the arguments it received, one per line.
add_executable(argv_recorder ${CMAKE_CURRENT_LIST_DIR}/fixtures/ArgvRecorder.cpp)
target_compile_options(argv_recorder PRIVATE ${UPDATER_WARNINGS})
target_link_libraries(argv_recorder PRIVATE platform)

# Replaces itself by another program, as the updater does at its end.
add_executable(relaunch_probe ${CMAKE_CURRENT_LIST_DIR}/fixtures/RelaunchProbe.cpp)
target_compile_options(relaunch_probe PRIVATE ${UPDATER_WARNINGS})
target_link_libraries(relaunch_probe PRIVATE platform)

# A sanitizer build registers only the test programs its job builds and runs
# (empty: all, and the demo).
set(UPDATER_TEST_PROGRAMS "" CACHE STRING
    "Test programs whose tests CTest runs, e.g. unit_install;integration_download (empty: all)")

# Every test program CTest runs, to build them alone (e.g. for Windows: test_programs updater).
add_custom_target(test_programs)

function(updater_add_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "SUPPORT;RESOURCE_LOCK" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_SUPPORT)
    set(ARG_SUPPORT test_support)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${UPDATER_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} ${ARG_SUPPORT})
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
      ARGV_RECORDER_PATH="$<TARGET_FILE:argv_recorder>"
      RELAUNCH_PROBE_PATH="$<TARGET_FILE:relaunch_probe>"
      UPDATER_BINARY_PATH="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/updater${CMAKE_EXECUTABLE_SUFFIX}")
  add_dependencies(${name} argv_recorder relaunch_probe)
  if(UPDATER_TEST_PROGRAMS AND NOT name IN_LIST UPDATER_TEST_PROGRAMS)
    return()
  endif()
  add_dependencies(test_programs ${name})
  set(lock)
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120
      ENVIRONMENT "UPDATER_TEST_PKI=${UPDATER_TEST_PKI}" FIXTURES_REQUIRED test_pki ${lock})
endfunction()

# On Windows some tests write the system's registry under fixed keys: the
# programs that hold them take this lock, so that one such test runs at a time.
if(WIN32)
  set(REGISTRY_LOCK windows_registry)
endif()

# Tests of one backend's own stand-ins or system calls live in posix/ or windows/.
set(PLATFORM_TESTS ${CMAKE_CURRENT_LIST_DIR}/unit/platform)
if(WIN32)
  set(PLATFORM_BACKEND_TESTS
      ${PLATFORM_TESTS}/windows/KnownFoldersTest.cpp
      ${PLATFORM_TESTS}/windows/ElevatedStartTest.cpp
      ${PLATFORM_TESTS}/windows/RegistryTest.cpp
      ${PLATFORM_TESTS}/windows/VersionResourceTest.cpp
      ${PLATFORM_TESTS}/windows/WideTextTest.cpp
      ${PLATFORM_TESTS}/windows/PrivateFileAclTest.cpp
      ${PLATFORM_TESTS}/windows/HeldFileSharingTest.cpp)
else()
  set(PLATFORM_BACKEND_TESTS
      ${PLATFORM_TESTS}/posix/KnownFoldersTest.cpp
      ${PLATFORM_TESTS}/posix/RegistryTest.cpp
      ${PLATFORM_TESTS}/posix/ThreadNameTest.cpp
      ${PLATFORM_TESTS}/posix/PrivateFileModeTest.cpp
      ${PLATFORM_TESTS}/posix/HeldScriptTest.cpp)
endif()
updater_add_test(unit_platform
  SOURCES ${PLATFORM_TESTS}/WindowsCommandLineTest.cpp
          ${PLATFORM_TESTS}/TextConversionTest.cpp
          ${PLATFORM_TESTS}/ProcessArgumentsTest.cpp
          ${PLATFORM_TESTS}/ModulePathTest.cpp
          ${PLATFORM_TESTS}/SpawnAndWaitTest.cpp
          ${PLATFORM_TESTS}/ReplaceProcessTest.cpp
          ${PLATFORM_TESTS}/PeVersionReaderTest.cpp
          ${PLATFORM_TESTS}/RegistryStoreTest.cpp
          ${PLATFORM_TESTS}/FileSystemTest.cpp
          ${PLATFORM_TESTS}/PrivateFileTest.cpp
          ${PLATFORM_TESTS}/HeldProgramTest.cpp
          ${PLATFORM_BACKEND_TESTS}
  LIBRARIES platform
  SUPPORT test_files
  RESOURCE_LOCK ${REGISTRY_LOCK})
# Real Windows libraries are fetched into the build folder when the test runs.
target_compile_definitions(unit_platform PRIVATE
    FETCH_WINDOWS_LIBRARY="${CMAKE_CURRENT_LIST_DIR}/fixtures/fetch-windows-library.sh"
    THIRD_PARTY_DIR="${CMAKE_BINARY_DIR}/third_party")
if(WIN32)
  # Windows builds of zlib from Debian's libz-mingw-w64, where Wine sees the host's files.
  target_compile_definitions(unit_platform PRIVATE
      WINDOWS_ZLIB_DLL_X64="Z:/usr/x86_64-w64-mingw32/lib/zlib1.dll"
      WINDOWS_ZLIB_DLL_X86="Z:/usr/i686-w64-mingw32/lib/zlib1.dll")
endif()
