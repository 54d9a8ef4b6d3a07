# Which test programs a build registers, and how their cases become CTest
# tests with labels. Included by tests/PlatformTests.cmake.
#
# Labels: unit or integration (from the program's name), gui (draws or shows
# a window), threads (runs threads of its own: the thread sanitizer's job),
# wine (runs under Wine), and the program's own name (ctest -L unit_install).
include(GoogleTest)

# A sanitizer build registers and builds only the programs with one of these labels.
set(UPDATER_TEST_LABELS "" CACHE STRING
    "Labels of the test programs CTest runs, e.g. threads or unit;integration (empty: all, and the demo)")

# Sets OUT to whether a program with these labels is part of this build.
function(updater_test_labels_selected out)
  set(selected FALSE)
  if(NOT UPDATER_TEST_LABELS)
    set(selected TRUE)
  endif()
  foreach(label ${ARGN})
    if(label IN_LIST UPDATER_TEST_LABELS)
      set(selected TRUE)
    endif()
  endforeach()
  set(${out} ${selected} PARENT_SCOPE)
endfunction()

# Under an emulator (Wine) a program's cases run in one process, each then
# reported as a test of its own (tests/support/batch-cases.sh): a process
# for each case cost about half a second.
set(UPDATER_BATCH_CASES ${CMAKE_CROSSCOMPILING} CACHE BOOL
    "Run each test program's cases in one process (under the emulator)")
set(UPDATER_BATCH_CASES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/support/batch-cases.sh)

# The test that runs program NAME's cases once (a fixture the cases require)
# and the one that checks how it ended; LOCK as the cases.
function(updater_add_batch_run name labels lock)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/batch/${name})
  set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  add_test(NAME ${name}_run_once
           COMMAND bash ${UPDATER_BATCH_CASES_SCRIPT} run ${folder} ${emulator} -- $<TARGET_FILE:${name}>)
  add_test(NAME ${name}_run_once_exit COMMAND bash ${UPDATER_BATCH_CASES_SCRIPT} check ${folder})
  set_tests_properties(${name}_run_once PROPERTIES FIXTURES_SETUP ${name}_run_once TIMEOUT 900
      FIXTURES_REQUIRED test_pki ENVIRONMENT "UPDATER_TEST_PKI=${UPDATER_TEST_PKI}")
  set_tests_properties(${name}_run_once_exit PROPERTIES FIXTURES_CLEANUP ${name}_run_once)
  set_tests_properties(${name}_run_once ${name}_run_once_exit PROPERTIES LABELS "${labels}" ${lock})
  # Each case reports from the run's output, or runs alone when the run never began it.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
               bash ${UPDATER_BATCH_CASES_SCRIPT} case ${folder} ${emulator} --)
endfunction()

# Registers the cases of test program NAME as tests with these LABELS (the
# program's name is added), PROPERTIES, a RESOURCE_LOCK and the FIXTURES they
# require. LONG: cases that take far longer than the others (most of a
# minute), started first so that the others run beside them (a fresh build
# folder has no times of an earlier run for CTest to order by).
function(updater_discover_tests name)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "LABELS;PROPERTIES;FIXTURES;LONG" ${ARGN})
  list(APPEND ARG_LABELS ${name})
  set(lock)
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  set(fixtures test_pki ${ARG_FIXTURES})
  if(UPDATER_BATCH_CASES)
    updater_add_batch_run(${name} "${ARG_LABELS}" "${lock}")
    list(APPEND fixtures ${name}_run_once)
  endif()
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES} ${lock})
  # Properties with lists are set once the program has listed its cases
  # (the list variable the discovery sets): a ';' cannot pass through its PROPERTIES.
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels_file}
       "if(${name}_TESTS)\n"
       "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\"\n"
       "                       FIXTURES_REQUIRED \"${fixtures}\")\n"
       "endif()\n")
  foreach(case IN LISTS ARG_LONG)
    file(APPEND ${labels_file}
         "list(FIND ${name}_TESTS \"${case}\" index)\n"
         "if(index GREATER -1)\n"
         "  set_tests_properties(\"${case}\" PROPERTIES COST 1000)\n"
         "endif()\n")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()
