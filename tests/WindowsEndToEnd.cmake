# Whole updates by the Windows build of the updater under Wine. The Windows
# build makes the stand-ins for an installer and a product; the Linux build
# makes the program that runs the updates (it needs nginx, Xvfb and xdotool)
# and finds the Windows build in UPDATER_WIN64_BUILD_DIR (or the environment's
# UPDATER_WIN64_BUILD). Included by tests/CMakeLists.txt.
if(WIN32)
  # Programs that record how Windows started them. Like real installers and
  # products they are window programs (they show none): a console program
  # would get a console window of its own, over the updater's.
  add_library(windows_run_record STATIC ${CMAKE_CURRENT_LIST_DIR}/fixtures/windows/RunRecord.cpp)
  target_compile_options(windows_run_record PRIVATE ${UPDATER_WARNINGS})
  target_link_libraries(windows_run_record PUBLIC platform Boost::headers)
  add_executable(test_installer WIN32 ${CMAKE_CURRENT_LIST_DIR}/fixtures/windows/TestInstaller.cpp)
  add_executable(test_product WIN32 ${CMAKE_CURRENT_LIST_DIR}/fixtures/windows/TestProduct.cpp)
  foreach(fixture test_installer test_product)
    target_compile_options(${fixture} PRIVATE ${UPDATER_WARNINGS})
    target_link_libraries(${fixture} PRIVATE windows_run_record)
  endforeach()
  # Puts the test authority into the user's "ROOT" store and takes it out.
  add_executable(test_root_store ${CMAKE_CURRENT_LIST_DIR}/fixtures/windows/RootStoreTool.cpp)
  target_compile_options(test_root_store PRIVATE ${UPDATER_WARNINGS})
  target_link_libraries(test_root_store PRIVATE crypt32)
  return()
endif()

set(UPDATER_WIN64_BUILD_DIR ${PROJECT_SOURCE_DIR}/build-win64 CACHE PATH
    "Windows build (scripts/build-windows.sh) whose updater.exe the Wine end-to-end tests run")

add_executable(integration_updater_wine
    ${CMAKE_CURRENT_LIST_DIR}/integration/updater/WineUpdaterFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/integration/updater/WineEndToEndTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/integration/updater/WineRelayedUpdateTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/integration/updater/WineSystemSettingsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/integration/updatectl/WineUpdatectlTest.cpp)
target_compile_options(integration_updater_wine PRIVATE ${UPDATER_WARNINGS})
target_link_libraries(integration_updater_wine PRIVATE updater_run_support updatectl_run_support test_main)
# The version the Windows build compiles into its programs' version resource.
target_compile_definitions(integration_updater_wine PRIVATE UPDATER_VERSION="${PROJECT_VERSION}")
updater_test_path(Win64BuildDir "${UPDATER_WIN64_BUILD_DIR}")
updater_test_path(WineE2ePrefixDir "${CMAKE_BINARY_DIR}/wine-e2e-prefix")
updater_test_path(WineRunScript "${PROJECT_SOURCE_DIR}/scripts/windows/wine-run.sh")
updater_test_path(WinePrefixScript "${PROJECT_SOURCE_DIR}/scripts/windows/wine-prefix.sh")
updater_test_labels_selected(selected wine)
if(selected)
  # The shared Wine prefix, made once; each test copies it to the prefix slot
  # CTest gives it (tests/wine-e2e-resources.json, the "wine-e2e" test preset),
  # so that tests in different slots run side by side. Label "wine":
  # scripts/test-windows-e2e.sh runs them with -L wine.
  add_test(NAME wine_e2e_prefix
           COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows/wine-prefix.sh ${CMAKE_BINARY_DIR}/wine-e2e-prefix)
  set_tests_properties(wine_e2e_prefix PROPERTIES FIXTURES_SETUP wine_e2e_prefix TIMEOUT 420
      LABELS "integration;wine;integration_updater_wine")
  updater_discover_tests(integration_updater_wine LABELS integration wine gui FIXTURES wine_e2e_prefix PROPERTIES
      TIMEOUT 420 RESOURCE_GROUPS prefixes:1
      ENVIRONMENT "UPDATER_TEST_PKI=${UPDATER_TEST_PKI}")
endif()
