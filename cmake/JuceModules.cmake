# JUCE is compiled once, as a static library, for the updater and the tests.
# The modules and their CMake support come from Debian's juce-modules-source,
# for both targets; their bundled image libraries are removed there, so the
# system's libpng and libjpeg are used (on Windows: the dependency cache's).
if(WIN32)
  # The host's package: it only describes the module sources, which build
  # for any target (nothing of it runs at build time).
  execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH
      OUTPUT_VARIABLE UPDATER_HOST_MULTIARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_package(JUCE 7.0.5 REQUIRED CONFIG NO_CMAKE_FIND_ROOT_PATH
      PATHS /usr/lib/${UPDATER_HOST_MULTIARCH}/cmake)
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
  set(UPDATER_JUCE_IMAGE_LIBRARIES PNG::PNG JPEG::JPEG)
else()
  find_package(JUCE 7.0.5 REQUIRED CONFIG)
  set(UPDATER_JUCE_IMAGE_LIBRARIES juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

set(UPDATER_JUCE_MODULES
    juce::juce_core juce::juce_events juce::juce_data_structures
    juce::juce_graphics juce::juce_gui_basics)

add_library(juce_modules STATIC)
target_link_libraries(juce_modules PRIVATE
    ${UPDATER_JUCE_MODULES} ${UPDATER_JUCE_IMAGE_LIBRARIES})

set(UPDATER_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_STANDALONE_APPLICATION=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_XRANDR=1
    JUCE_USE_XINERAMA=1)
target_compile_definitions(juce_modules PUBLIC ${UPDATER_JUCE_DEFINITIONS})
# One small window is all it draws: -O1 builds its five module sources in
# two thirds of the time -O2 takes (the last -O given wins).
target_compile_options(juce_modules PRIVATE -O1)

# Users of the static library need the modules' include folders and definitions,
# but must not compile the module sources again.
foreach(module IN LISTS UPDATER_JUCE_MODULES)
  target_include_directories(juce_modules SYSTEM PUBLIC
      $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(juce_modules PUBLIC
      $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()
