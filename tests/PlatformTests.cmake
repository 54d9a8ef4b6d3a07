# The platform library's tests, with what they need and nothing more, so that
# they also build alone (UPDATER_PLATFORM_ONLY). Included by tests/CMakeLists.txt.
include(${CMAKE_CURRENT_LIST_DIR}/TestDiscovery.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/TestPaths.cmake)
# Tests and their fixtures may reach the whole tree; programs may not.
include_directories(${PROJECT_SOURCE_DIR})

# Temporary folders, files, environment and PE images.
add_library(test_files STATIC
    ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/PeImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/SkipGuard.cpp
    ${CMAKE_BINARY_DIR}/tests/TestPaths.cpp)
target_include_directories(test_files PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(test_files PRIVATE ${UPDATER_WARNINGS})
target_link_libraries(test_files PUBLIC Boost::filesystem GTest::gtest)
if(WIN32)
  # The system's registry tool, started through the platform layer.
  target_sources(test_files PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support/RegistryTool.cpp)
  target_link_libraries(test_files PUBLIC platform)
endif()

# The main of the test programs without one of their own.
add_library(test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/support/TestMain.cpp)
target_compile_options(test_main PRIVATE ${UPDATER_WARNINGS})
target_link_libraries(test_main PUBLIC test_files)

# What ctest is shown of skips: the tests of a suite whose set-up failed
# fail, and under CI so does a test that skips itself; elsewhere that one
# stays a skip. (Discovered tests count "[  SKIPPED ]" as a skip.)
add_executable(gtest_probe ${CMAKE_CURRENT_LIST_DIR}/fixtures/GtestProbe.cpp)
target_compile_options(gtest_probe PRIVATE ${UPDATER_WARNINGS})
target_link_libraries(gtest_probe PRIVATE test_main)
function(updater_add_skip_guard_check name filter ci passes)
  add_test(NAME skip_guard_${name} COMMAND gtest_probe --gtest_filter=${filter})
  set_tests_properties(skip_guard_${name} PROPERTIES ENVIRONMENT "CI=${ci}" LABELS unit
      PASS_REGULAR_EXPRESSION "${passes}" ${ARGN})
endfunction()
set(skipped "\\[  SKIPPED \\]")
updater_add_skip_guard_check(suite_set_up_failed SetUpFails.* "" "\\[  FAILED  \\] SetUpFails.NeverRuns"
    FAIL_REGULAR_EXPRESSION "${skipped}")
updater_add_skip_guard_check(skip_under_ci Skips.* true "\\[  FAILED  \\] Skips.Itself"
    FAIL_REGULAR_EXPRESSION "${skipped}")
updater_add_skip_guard_check(skip_outside_ci Skips.* false "${skipped} Skips.Itself")
# A program's cases run in one process and reported one by one (TestDiscovery.cmake).
add_test(NAME batch_cases_report
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/fixtures/check-batch-cases.sh ${UPDATER_BATCH_CASES_SCRIPT}
                 $<TARGET_FILE:gtest_probe> ${CMAKE_CURRENT_BINARY_DIR}/batch/gtest_probe
                 ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(batch_cases_report PROPERTIES LABELS unit)

# A program that records the arguments it received, one per line.
add_executable(argv_recorder ${CMAKE_CURRENT_LIST_DIR}/fixtures/ArgvRecorder.cpp)
target_compile_options(argv_recorder PRIVATE ${UPDATER_WARNINGS})
target_link_libraries(argv_recorder PRIVATE platform)

# Replaces itself by another program, as the updater does at its end.
add_executable(relaunch_probe ${CMAKE_CURRENT_LIST_DIR}/fixtures/RelaunchProbe.cpp)
target_compile_options(relaunch_probe PRIVATE ${UPDATER_WARNINGS})
target_link_libraries(relaunch_probe PRIVATE platform)

updater_test_path(ArgvRecorder "$<TARGET_FILE:argv_recorder>")
updater_test_path(RelaunchProbe "$<TARGET_FILE:relaunch_probe>")
updater_test_path(Updater "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/updater${CMAKE_EXECUTABLE_SUFFIX}")
updater_test_path(FixturesDir "${CMAKE_CURRENT_LIST_DIR}/fixtures")
updater_test_path(BuildDir "${CMAKE_BINARY_DIR}")

# Every test program CTest runs, to build them alone (e.g. for Windows: test_programs updater).
add_custom_target(test_programs)
add_dependencies(test_programs gtest_probe)

# A test program; LABELS beside unit or integration, its name's first word
# (see TestDiscovery.cmake); LONG as updater_discover_tests.
function(updater_add_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "SUPPORT;RESOURCE_LOCK" "SOURCES;LIBRARIES;LABELS;LONG" ${ARGN})
  if(NOT ARG_SUPPORT)
    set(ARG_SUPPORT test_support)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${UPDATER_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} ${ARG_SUPPORT})
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE test_main)
  endif()
  add_dependencies(${name} argv_recorder relaunch_probe)
  string(REGEX REPLACE "_.*" "" kind ${name})
  set(labels ${kind} ${ARG_LABELS})
  if(WIN32)
    list(APPEND labels wine)
  endif()
  updater_test_labels_selected(selected ${labels})
  if(NOT selected)
    return()
  endif()
  add_dependencies(test_programs ${name})
  updater_discover_tests(${name} LABELS ${labels} RESOURCE_LOCK "${ARG_RESOURCE_LOCK}" LONG ${ARG_LONG} PROPERTIES TIMEOUT 120
      ENVIRONMENT "UPDATER_TEST_PKI=${UPDATER_TEST_PKI}")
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
updater_test_path(FetchWindowsLibraryScript "${CMAKE_CURRENT_LIST_DIR}/fixtures/fetch-windows-library.sh")
updater_test_path(ThirdPartyDir "${CMAKE_BINARY_DIR}/third_party")
if(WIN32)
  # Windows builds of zlib from Debian's libz-mingw-w64, where Wine sees the host's files.
  target_compile_definitions(unit_platform PRIVATE
      WINDOWS_ZLIB_DLL_X64="Z:/usr/x86_64-w64-mingw32/lib/zlib1.dll"
      WINDOWS_ZLIB_DLL_X86="Z:/usr/i686-w64-mingw32/lib/zlib1.dll")
endif()
