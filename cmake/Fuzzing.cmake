# Optional libFuzzer build (clang only, a build folder of its own, e.g. build-fuzz):
#   -DUPDATER_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14
# The libraries are instrumented for coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer; the targets in tests/fuzz add libFuzzer's main.
option(UPDATER_FUZZ "Build the libFuzzer targets of tests/fuzz (needs clang)" OFF)

if(UPDATER_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "UPDATER_FUZZ needs clang (e.g. -DCMAKE_CXX_COMPILER=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
