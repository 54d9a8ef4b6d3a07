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

# Registers the cases of test program NAME as tests with these LABELS (the
# program's name is added) and PROPERTIES.
function(updater_discover_tests name)
  cmake_parse_arguments(ARG "" "" "LABELS;PROPERTIES" ${ARGN})
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
  # The cases are known only once the program has listed them (the list
  # variable the discovery sets): a property list with ';' cannot pass
  # through its PROPERTIES.
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels_file}
       "if(${name}_TESTS)\n"
       "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS};${name}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()
