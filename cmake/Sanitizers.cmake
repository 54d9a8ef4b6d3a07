# Optional sanitizer builds (a build folder of their own, e.g. build-asan):
#   -DUPDATER_SANITIZE=address,undefined   or   -DUPDATER_SANITIZE=thread
# Every report ends the program, so a test that triggers one fails. Included
# after the JUCE library is defined: JUCE stays as in build/ (a ccache hit),
# and our code hands it nothing across threads.
set(UPDATER_SANITIZE "" CACHE STRING
    "Sanitizers for every target, e.g. address,undefined or thread (empty: none)")

if(UPDATER_SANITIZE)
  set(UPDATER_SANITIZE_FLAGS
      -fsanitize=${UPDATER_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${UPDATER_SANITIZE_FLAGS})
  # Quicker to build, as the sanitizers' own guides advise; line tables are
  # enough for the reports' stacks. Comes after the build type's -O2 -g.
  add_compile_options(-O1 -g1)
  # GCC's instrumentation makes std::regex and std::function warn falsely.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  add_link_options(-fsanitize=${UPDATER_SANITIZE})
endif()
